#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "number_text.h"
#include "test_files.h"

namespace csvtotav {
namespace {

// Sets locale variables for one test and restores them after.
class LocaleEnvironment {
public:
    LocaleEnvironment()
    {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            saved_.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    ~LocaleEnvironment()
    {
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
            if (saved_[i]) {
                setenv(kNames[i], saved_[i]->c_str(), 1);
            } else {
                unsetenv(kNames[i]);
            }
        }
    }
    void Set(const char* name, const char* value) { setenv(name, value, 1); }

private:
    static constexpr const char* kNames[] = {"LC_ALL", "LC_NUMERIC", "LANG"};
    std::vector<std::optional<std::string>> saved_;
};

bool GermanLocaleInstalled()
{
    locale_t german = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
    if (german == static_cast<locale_t>(nullptr)) {
        return false;
    }
    freelocale(german);
    return true;
}

TEST(LoadDecimalSeparatorTest, ReadsTheUsersNumericLocale)
{
    if (!GermanLocaleInstalled()) {
        GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/setup.sh generates it)";
    }
    test::SeparatorGuard restore('.');
    const std::string globalBefore = std::setlocale(LC_NUMERIC, nullptr);
    struct Row {
        const char* lcAll;
        const char* lcNumeric;
        const char* lang;
        char separator;
    };
    const Row rows[] = {
        {"de_DE.UTF-8", nullptr, nullptr, ','},
        {"C", "de_DE.UTF-8", nullptr, '.'},   // LC_ALL comes first
        {nullptr, "de_DE.UTF-8", "C", ','},   // then LC_NUMERIC
        {nullptr, nullptr, "de_DE.UTF-8", ','},
        {nullptr, nullptr, nullptr, '.'},
        {"xx_NO.SUCH-LOCALE", nullptr, nullptr, '.'},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << (row.lcAll ? row.lcAll : "-") << " " << (row.lcNumeric ? row.lcNumeric : "-")
                                        << " " << (row.lang ? row.lang : "-"));
        LocaleEnvironment environment;
        if (row.lcAll) environment.Set("LC_ALL", row.lcAll);
        if (row.lcNumeric) environment.Set("LC_NUMERIC", row.lcNumeric);
        if (row.lang) environment.Set("LANG", row.lang);
        SetDecimalSeparator('?');
        LoadDecimalSeparator();
        EXPECT_EQ(row.separator, DecimalSeparator());
    }
    EXPECT_EQ(globalBefore, std::setlocale(LC_NUMERIC, nullptr)) << "the global locale changed";
}

}  // namespace
}  // namespace csvtotav

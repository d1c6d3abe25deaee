/*
 * Tests that the decimal separator comes from the user's locale settings. On POSIX systems,
 * LocaleEnvironment clears LC_ALL, LC_NUMERIC and LANG for a test and restores them afterwards.
 * The tests check that MissingNumericLocale reports an unloadable locale name with its variable,
 * and that LoadDecimalSeparator follows LC_ALL, then LC_NUMERIC, then LANG without changing the
 * global C locale. On Windows, UserSeparatorSetting changes the user's LOCALE_SDECIMAL item; the
 * tests check the thread locale against ReloadDecimalSeparator, and convert UTF-8 to code page
 * 1252 either by refusing characters the code page lacks or by writing them as code points.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <windows.h>

#include "win32/code_page.h"
#else
#include <locale.h>
#endif

#include "number_text.h"
#include "test_files.h"
#include "user_locale.h"

namespace csvtotav {
namespace {

#ifndef _WIN32

// Sets locale variables for one test and restores them after.
class LocaleEnvironment {
public:
    LocaleEnvironment()
    {
        // Each value is saved in kNames order, so saved_[i] belongs to kNames[i] in the
        // destructor. Each variable is then unset, so the process's own settings cannot affect a
        // test.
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
                // A variable that was unset before is unset again, including one that only Set
                // gave a value.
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

// A named locale that cannot be loaded is told, unless it is the C locale,
// whose "." is what the name asks for.
TEST(MissingNumericLocaleTest, NamesTheVariableUnlessTheCLocaleIsNamed)
{
    LocaleEnvironment environment;
    // With none of the three variables set, nothing counts as missing.
    EXPECT_FALSE(MissingNumericLocale());
    // Every name for the C locale, even one with an unknown suffix such as "C.NOWHERE", gives no
    // report.
    for (const char* name : {"C", "POSIX", "C.UTF-8", "C.NOWHERE"}) {
        SCOPED_TRACE(name);
        environment.Set("LC_ALL", name);
        EXPECT_FALSE(MissingNumericLocale());
    }
    // The expectation below requires the empty LC_ALL to be passed over, so that LANG is the
    // variable named.
    environment.Set("LC_ALL", "");
    environment.Set("LANG", "xx_NOWHERE");
    // A C library that loads any name at all can never have a missing locale, so the rest of the
    // test would be meaningless there.
    if (locale_t any = newlocale(LC_NUMERIC_MASK, "xx_NOWHERE", static_cast<locale_t>(nullptr));
        any != static_cast<locale_t>(nullptr)) {
        freelocale(any);
        GTEST_SKIP() << "this C library takes any locale name (musl's, in the WebAssembly build)";
    }
    const std::optional<MissingLocale> missing = MissingNumericLocale();
    ASSERT_TRUE(missing);
    EXPECT_EQ("xx_NOWHERE", missing->name);
    EXPECT_EQ("LANG", missing->variable);
}

bool GermanLocaleInstalled()
{
    // newlocale returns a null locale_t when the name cannot be loaded; a locale it does return
    // must be freed.
    locale_t german = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
    if (german == static_cast<locale_t>(nullptr)) {
        return false;
    }
    freelocale(german);
    return true;
}

TEST(LoadDecimalSeparatorTest, ReadsTheUsersNumericLocale)
{
    CSVTOTAV_SKIP_UNDER_NODE("the C library's locales all have '.' as the decimal point");
    if (!GermanLocaleInstalled()) {
        GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/setup.sh generates it)";
    }
    // LoadDecimalSeparator sets the process-wide separator, so the guard puts "." back after the
    // test.
    test::SeparatorGuard restore('.');
    // The result is copied into a string, because the pointer setlocale returns may be overwritten
    // by later locale calls.
    const std::string globalBefore = std::setlocale(LC_NUMERIC, nullptr);
    struct Row {
        const char* lcAll;
        const char* lcNumeric;
        const char* lang;
        char separator;
    };
    // In the second row, LC_ALL "C" gives "." although LC_NUMERIC names German; in the third,
    // LC_NUMERIC wins over LANG "C"; in the last, a name that cannot be loaded falls back to ".".
    const Row rows[] = {
        {"de_DE.UTF-8", nullptr, nullptr, ','},       {"C", "de_DE.UTF-8", nullptr, '.'},  // LC_ALL comes first
        {nullptr, "de_DE.UTF-8", "C", ','},                                                // then LC_NUMERIC
        {nullptr, nullptr, "de_DE.UTF-8", ','},       {nullptr, nullptr, nullptr, '.'},
        {"xx_NO.SUCH-LOCALE", nullptr, nullptr, '.'},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << (row.lcAll ? row.lcAll : "-") << " " << (row.lcNumeric ? row.lcNumeric : "-")
                                        << " " << (row.lang ? row.lang : "-"));
        // A new environment for each row, so the variables of one row are gone before the next row
        // starts.
        LocaleEnvironment environment;
        if (row.lcAll)
            environment.Set("LC_ALL", row.lcAll);
        if (row.lcNumeric)
            environment.Set("LC_NUMERIC", row.lcNumeric);
        if (row.lang)
            environment.Set("LANG", row.lang);
        // The separator is set to '?' first, so a load that leaves it unchanged cannot pass on a
        // value left over from the last row.
        SetDecimalSeparator('?');
        LoadDecimalSeparator();
        EXPECT_EQ(row.separator, DecimalSeparator());
    }
    // Reading the locale must not change the global LC_NUMERIC locale, which other code in the
    // process relies on.
    EXPECT_EQ(globalBefore, std::setlocale(LC_NUMERIC, nullptr)) << "the global locale changed";
}

#else

constexpr LCID kGerman = 0x0407;     // de-DE: ","
constexpr LCID kEnglishUS = 0x0409;  // en-US: "."

// Sets the user's own decimal separator, as the regional settings do, and
// restores it and the thread's locale afterwards.
class UserSeparatorSetting {
public:
    UserSeparatorSetting()
        : threadLocale_(GetThreadLocale())
    {
        // The buffer starts zeroed, so saved_ is empty when the read fails; savedValid_ is then
        // false and the destructor writes nothing back.
        char saved[8] = {};
        savedValid_ = GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved, sizeof saved) > 0;
        saved_ = saved;
    }
    ~UserSeparatorSetting()
    {
        if (savedValid_) {
            SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved_.c_str());
        }
        // The thread locale is restored whether or not the separator could be saved.
        SetThreadLocale(threadLocale_);
    }
    UserSeparatorSetting(const UserSeparatorSetting&) = delete;
    UserSeparatorSetting& operator=(const UserSeparatorSetting&) = delete;

    bool Set(const char* separator) { return SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator) != 0; }

private:
    LCID threadLocale_;
    bool savedValid_ = false;
    std::string saved_;
};

TEST(LoadDecimalSeparatorTest, ReadsTheThreadsLocaleAndFollowsTheUsersSettings)
{
    test::SeparatorGuard restore('.');
    UserSeparatorSetting user;
    // Neither German nor US English uses ";", so reading ";" shows that the user's own setting is
    // what is read.
    ASSERT_TRUE(user.Set(";"));
    ReloadDecimalSeparator();
    EXPECT_EQ(';', DecimalSeparator());

    // The thread's own locale is what is read, until an announced change of
    // the user's settings brings the user's default back.
    const bool userIsGerman = GetUserDefaultLCID() == kGerman;
    // The thread locale is chosen to differ from the user's: a German user gets US English and
    // expects "."; any other user gets German and expects ",".
    SetThreadLocale(userIsGerman ? kEnglishUS : kGerman);
    LoadDecimalSeparator();
    EXPECT_EQ(userIsGerman ? '.' : ',', DecimalSeparator());
    ReloadDecimalSeparator();
    EXPECT_EQ(';', DecimalSeparator());

    // Two characters do not fit the item's buffer.
    ASSERT_TRUE(user.Set("<>"));
    // Setting '?' first means that a "." afterwards can only come from the reload's fallback.
    SetDecimalSeparator('?');
    ReloadDecimalSeparator();
    EXPECT_EQ('.', DecimalSeparator());
}

TEST(ToAnsiCodePageTest, GivesEachCharactersOwnBytesOrRefusesTheText)
{
    // GetACP returns the process's ANSI code page; the expected bytes below hold only for 1252.
    if (GetACP() != 1252) {
        GTEST_SKIP() << "the rows are for code page 1252, not " << GetACP();
    }
    struct Row {
        std::string_view text;
        std::optional<std::string_view> bytes;  // nothing: refused, naming `character`
        std::string_view character;
    };
    const Row rows[] = {
        {"", "", ""},
        {"72 ?", "72 ?", ""},  // "?", the default character, is a character too
        {"\xC3\xA9\xE2\x82\xAC", "\xE9\x80", ""},
        {"Gr\xC3\xBCn\xC2\xA0\xC3\xBF", "Gr\xFCn\xA0\xFF", ""},
        // Windows' best fits, each refused: o, 1, A, and "?" for a pair.
        {"\xC5\x91", std::nullopt, "\xC5\x91"},
        {"7\xEF\xBC\x91", std::nullopt, "\xEF\xBC\x91"},
        {"x\xC4\x80y\xCE\xA9", std::nullopt, "\xC4\x80"},  // the first of two
        {"a\xF0\x9F\x98\x80", std::nullopt, "\xF0\x9F\x98\x80"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::string(row.text)));
        std::string refusal;
        // For example, the UTF-8 bytes of "é€" become E9 80, their single bytes in code page 1252;
        // `refusal` is checked only when the text is refused.
        const std::optional<std::string> bytes = ToAnsiCodePage(row.text, refusal);
        if (row.bytes) {
            ASSERT_TRUE(bytes.has_value()) << refusal;
            EXPECT_EQ(*bytes, *row.bytes);
        } else {
            EXPECT_FALSE(bytes.has_value()) << testing::PrintToString(*bytes);
            // The message quotes the first refused character whole, all of its UTF-8 bytes,
            // together with the complete text.
            EXPECT_EQ(refusal, "'" + std::string(row.character) + "' in '" + std::string(row.text) +
                                   "' is not a character of the ANSI code page 1252");
        }
    }
}

// What a redirected message holds: the code page's bytes, and the code point
// of a character it lacks (a name's, say), never a look-alike.
TEST(ToAnsiCodePageWithEscapesTest, WritesACharacterTheCodePageLacksAsItsCodePoint)
{
    if (GetACP() != 1252) {
        GTEST_SKIP() << "the rows are for code page 1252, not " << GetACP();
    }
    const struct {
        std::string_view text;
        std::string_view bytes;
    } rows[] = {
        {"", ""},
        {"kaputt \xC3\xA9.csv \xE2\x82\xAC", "kaputt \xE9.csv \x80"},
        {"\xD1\x82\xD0\xBE.csv", "\\u{0442}\\u{043E}.csv"},
        {"\xC5\x91 \xEF\xBC\x91", "\\u{0151} \\u{FF11}"},  // not "o 1", Windows' best fits
        {"a\xF0\x9F\x98\x80"
         "b",
         "a\\u{1F600}b"},  // one code point for a pair
        {"\\x1B", "\\x1B"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::string(row.text)));
        EXPECT_EQ(ToAnsiCodePageWithEscapes(row.text), row.bytes);
    }
}

#endif

}  // namespace
}  // namespace csvtotav

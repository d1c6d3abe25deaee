#include "number_text.h"

#include "number_text_impl.h"
#include "user_locale.h"

namespace csvtotav {

namespace {

char g_decimalSeparator = '.';

using Algorithms = NumberTextAlgorithms<Extended, ExtendedPrecisionScope>;

}  // namespace

char DecimalSeparator() { return g_decimalSeparator; }

void SetDecimalSeparator(char separator) { g_decimalSeparator = separator; }

void LoadDecimalSeparator()
{
    const std::string item = UserDecimalSeparatorItem();
    g_decimalSeparator = item.size() == 1 ? item[0] : '.';
}

void ReloadDecimalSeparator()
{
    FollowUserDefaultLocale();
    LoadDecimalSeparator();
}

Extended ScaleByPowerOfTen(Extended value, std::int32_t n) { return Algorithms::ScaleByPowerOfTen(value, n); }

Extended ParseDecimal(std::string_view text) { return Algorithms::ParseDecimal(text); }

double NarrowToDouble(Extended value) { return Algorithms::NarrowToDouble(value); }

std::string FormatFixed(Extended value) { return Algorithms::FormatFixed(value); }

}  // namespace csvtotav

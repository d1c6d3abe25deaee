/*
 * Holds the process's decimal separator as a plain global char and publishes the number text
 * functions as thin wrappers over NumberText instantiated for the build's Extended type.
 * ParseDecimal and FormatFixed read this separator whenever no separator is passed to them.
 */
#include "number_text.h"

#include "number_text_impl.h"
#include "user_locale.h"

namespace csvtotav {

namespace {

char g_decimalSeparator = '.';

}  // namespace

char DecimalSeparator() { return g_decimalSeparator; }

void SetDecimalSeparator(char separator) { g_decimalSeparator = separator; }

void LoadDecimalSeparator()
{
    const std::string item = UserDecimalSeparatorItem();
    // A separator that is empty or spans several bytes cannot be one char, so "." is used instead.
    g_decimalSeparator = item.size() == 1 ? item[0] : '.';
}

void ReloadDecimalSeparator()
{
    FollowUserDefaultLocale();
    LoadDecimalSeparator();
}

Extended ScaleByPowerOfTen(Extended value, std::int32_t n) { return NumberText<Extended>::ScaleByPowerOfTen(value, n); }

Extended ParseDecimal(std::string_view text) { return NumberText<Extended>::ParseDecimal(text); }

Extended ParseDecimal(std::string_view text, char separator)
{
    return NumberText<Extended>::ParseDecimal(text, separator);
}

double NarrowToDouble(Extended value) { return NumberText<Extended>::NarrowToDouble(value); }

std::string FormatFixed(Extended value) { return NumberText<Extended>::FormatFixed(value); }

}  // namespace csvtotav

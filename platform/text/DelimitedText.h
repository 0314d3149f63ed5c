// The platform's delimited-text rule for string lists (non-strict): fields
// are split at the delimiter and also at blanks and control characters; a
// field that starts with the quote character runs to the closing quote, a
// doubled quote inside standing for one; blanks around fields are dropped; a
// delimiter at the very end adds an empty field. A NUL byte ends the text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> SplitDelimitedText(std::string_view text, char delimiter = ',',
                                            char quote = '"');

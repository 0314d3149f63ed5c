// The page producer: fills a template by handing every tag written
//   <#Name param1=value1 param2="value 2">
// to a handler and putting its answer in the tag's place. The answer is not
// scanned again. Parameters are blank-separated words, each possibly
// name=value; double quotes keep blanks and ">" inside a value.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/text/StringList.h"

using TTagHandler = std::function<std::string(const std::string& tag, const TStringList& params)>;

std::string ProduceContent(std::string_view document, const TTagHandler& handler);

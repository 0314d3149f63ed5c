// The platform's date-times: a floating count of days since 30 December 1899
// (day 0), the time of day as its fraction. 401769.0 is 1 January 3000.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

using TDateTime = double;

// Process-wide date and time formats (set once at start-up).
struct TFormatSettings {
  char DateSeparator = '/';
  char TimeSeparator = ':';
  std::string ShortDateFormat = "dd/mm/yyyy";
  std::string LongTimeFormat = "hh:nn:ss";
};
TFormatSettings& FormatSettings();

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);  // years 1 to 9999
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
TDateTime EncodeDate(int year, int month, int day);  // raises EConvertError
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out);
TDateTime EncodeTime(int hour, int min, int sec, int msec);  // raises EConvertError
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec);
// 1 Sunday .. 7 Saturday, as the platform counts.
int DayOfWeek(TDateTime dt);
TDateTime DateOf(TDateTime dt);  // time part dropped

// Current local date-time through the process clock (see SetClock).
TDateTime Now();
TDateTime Date();
// The clock: the system's, unless a test sets a function (the program's
// start-up sets a fixed one for the black-box tests only).
void SetClock(std::function<TDateTime()> clock);
void ResetClock();

// Local date-time of a file time stamp.
TDateTime UnixToDateTime(std::time_t t);

// Formatting with the platform's specifiers: d dd ddd dddd m mm mmm mmmm yy
// yyyy h hh n nn s ss z zzz, "/" and ":" (the separators of FormatSettings),
// text in single or double quotes copied; any other character copied.
std::string FormatDateTime(std::string_view format, TDateTime dt);
std::string DateToStr(TDateTime dt);
std::string DateTimeToStr(TDateTime dt);

// "yyyy-mm-dd[ hh:nn[:ss]]" (also with "T"); false when not a valid date-time.
bool TryIsoToDateTime(std::string_view text, TDateTime& out);

/*
 * Converts between calendar parts, day-count numbers and text. Encoding checks the parts and adds
 * a day number to a fraction of a day; decoding splits the number again, and FormatDateTime writes
 * from the decoded parts. Now asks the function given to SetClock, or the system when there is
 * none, and Date follows it. The clock and the format settings are shared by the whole process and
 * are changed without a lock.
 */
#include "platform/base/DateTime.h"

#include <sys/time.h>

#include <cmath>
#include <cstdlib>

#include "platform/text/Format.h"
#include "platform/base/SysUtils.h"

namespace {

// Days from 1970-01-01 of a civil date, and back (proleptic Gregorian).
long DaysFromCivil(long y, unsigned m, unsigned d) {
  // The year is counted from March, so that the leap day comes last; January and February belong
  // to the year before. For 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080, and 4 *
  // 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  // Division truncates towards zero; taking off 399 first makes it round down for negative years.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}

void CivilFromDays(long z, int& y, int& m, int& d) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365. The last day of an era, 146096, gives 145999 /
  // 365 = 399 and not 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long yy = static_cast<long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // mp counts months from March as 0; five of them make 153 days. With doy 306, mp is 10, which
  // gives day 1 of month 1.
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

constexpr long kEpochOffset = 25569;  // 1970-01-01 as a day count

// Built on first use, so it is ready even during static initialisation. An empty function means
// the system clock.
std::function<TDateTime()>& ClockFn() {
  static std::function<TDateTime()> fn;
  return fn;
}

const char* const kShortMonths[12] = {"ene", "feb", "mar", "abr", "may", "jun",
                                      "jul", "ago", "sep", "oct", "nov", "dic"};
const char* const kLongMonths[12] = {"enero", "febrero", "marzo", "abril", "mayo", "junio",
                                     "julio", "agosto", "septiembre", "octubre", "noviembre",
                                     "diciembre"};
// Sunday first, to fit DayOfWeek - 1. The accented letters are single bytes. The octal \341 is
// needed before a b or another hex digit, which a \x escape would swallow.
const char* const kShortDays[7] = {"dom", "lun", "mar", "mi\xe9", "jue", "vie", "s\341b"};
const char* const kLongDays[7] = {"domingo", "lunes", "martes", "mi\xe9rcoles",
                                  "jueves", "viernes", "s\341bado"};

}  // namespace

TFormatSettings& FormatSettings() {
  static TFormatSettings fs;
  return fs;
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// A month outside 1 to 12 has 0 days, and the table is not read.
int DaysInMonth(int y, int m) {
  static const int k[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12) return 0;
  return m == 2 && IsLeapYear(y) ? 29 : k[m - 1];
}

bool IsValidDate(int y, int m, int d) {
  return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m);
}

// out is left alone on failure. 2000-01-01 is 10957 days after 1970-01-01, so it gives 36526.
bool TryEncodeDate(int y, int m, int d, TDateTime& out) {
  if (!IsValidDate(y, m, d)) return false;
  out = static_cast<double>(DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) +
                            kEpochOffset);
  return true;
}

TDateTime EncodeDate(int y, int m, int d) {
  TDateTime r;
  if (!TryEncodeDate(y, m, d, r)) throw EConvertError("Invalid argument to date encode");
  return r;
}

// The result is a fraction of a day: 18:00 is 64800000 / 86400000 = 0.75. Second 60 is refused.
bool TryEncodeTime(int h, int n, int s, int ms, TDateTime& out) {
  if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59 || ms < 0 || ms > 999) return false;
  out = (h * 3600000.0 + n * 60000.0 + s * 1000.0 + ms) / 86400000.0;
  return true;
}

TDateTime EncodeTime(int h, int n, int s, int ms) {
  TDateTime r;
  if (!TryEncodeTime(h, n, s, ms, r)) throw EConvertError("Invalid argument to time encode");
  return r;
}

void DecodeDate(TDateTime dt, int& y, int& m, int& d) {
  // Checked as a number first: a count read from outside may be far past
  // what a whole number holds, or no number at all.
  const double dias = std::trunc(dt);
  // Written as a negated range so that NaN, which fails every comparison, also ends here. -693593
  // is 1 January of year 1 and 2958465 is 31 December 9999.
  if (!(dias > -693594.0 && dias <= 2958465.0)) {  // outside years 1..9999
    y = m = d = 0;
    return;
  }
  CivilFromDays(static_cast<long>(dias) - kEpochOffset, y, m, d);
}

void DecodeTime(TDateTime dt, int& h, int& n, int& s, int& ms) {
  if (!std::isfinite(dt)) {
    h = n = s = ms = 0;
    return;
  }
  // The fraction counts forward even for negative values: -1.25 is 06:00 on 29 December 1899.
  const double frac = std::fabs(dt - std::trunc(dt));
  long long t = std::llround(frac * 86400000.0);
  // Rounding can reach a full day. It is held at 23:59:59.999, because DecodeDate has already
  // dropped the fraction and hour 24 does not exist.
  if (t >= 86400000) t = 86399999;
  h = static_cast<int>(t / 3600000);
  n = static_cast<int>(t / 60000 % 60);
  s = static_cast<int>(t / 1000 % 60);
  ms = static_cast<int>(t % 1000);
}

int DayOfWeek(TDateTime dt) {
  // Keeps the result within 1 to 7, as FormatDateTime uses it to index the day names.
  if (!std::isfinite(dt)) return 1;
  // Day 0 (30/12/1899) was a Saturday; the remainder is taken on the number,
  // which may be past what a whole number holds.
  double r = std::fmod(std::trunc(dt) - 1, 7.0);
  // fmod keeps the sign: day 0 gives -1, then 6, and so 7, Saturday.
  if (r < 0) r += 7;
  return static_cast<int>(r) + 1;
}

TDateTime DateOf(TDateTime dt) { return std::trunc(dt); }

TDateTime UnixToDateTime(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  TDateTime d = 0, h = 0;
  TryEncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, d);
  // tm_sec may be 60 on a leap second, which TryEncodeTime would refuse.
  TryEncodeTime(tm.tm_hour, tm.tm_min, tm.tm_sec > 59 ? 59 : tm.tm_sec, 0, h);
  return d + h;
}

void SetClock(std::function<TDateTime()> clock) { ClockFn() = std::move(clock); }
void ResetClock() { ClockFn() = nullptr; }

TDateTime Now() {
  if (ClockFn()) return ClockFn()();
  timeval tv{};
  gettimeofday(&tv, nullptr);
  const std::time_t secs = tv.tv_sec;
  // UnixToDateTime works in whole seconds; the milliseconds are added here, cut and not rounded.
  return UnixToDateTime(secs) + (tv.tv_usec / 1000) / 86400000.0;
}

TDateTime Date() { return std::trunc(Now()); }

bool TryIsoToDateTime(std::string_view t, TDateTime& out) {
  const std::string s = Trim(t);
  // Takes exactly len digits, so signs and blanks are refused. It also checks the length before
  // reading.
  auto num = [&](std::size_t pos, std::size_t len, int& v) {
    if (pos + len > s.size()) return false;
    v = 0;
    for (std::size_t i = pos; i < pos + len; ++i) {
      if (s[i] < '0' || s[i] > '9') return false;
      v = v * 10 + (s[i] - '0');
    }
    return true;
  };
  int y, m, d, h = 0, n = 0, sec = 0;
  if (s.size() < 10 || !num(0, 4, y) || s[4] != '-' || !num(5, 2, m) || s[7] != '-' ||
      !num(8, 2, d))
    return false;
  if (s.size() > 10) {
    // The hour needs its minutes: "2024-01-02 10" is refused. The size test comes before s[13] is
    // read.
    if ((s[10] != ' ' && s[10] != 'T') || !num(11, 2, h) || s.size() < 16 || s[13] != ':' ||
        !num(14, 2, n))
      return false;
    if (s.size() > 16) {
      if (s[16] != ':' || !num(17, 2, sec)) return false;
      // The seconds have been read, so there are at least 19 characters. Text after the fraction,
      // such as a zone, is refused.
      std::size_t rest = 19;
      if (rest < s.size() && s[rest] == '.') {  // fractions of a second are dropped
        ++rest;
        while (rest < s.size() && s[rest] >= '0' && s[rest] <= '9') ++rest;
      }
      if (rest != s.size()) return false;
    }
  }
  TDateTime dd, tt;
  if (!TryEncodeDate(y, m, d, dd) || !TryEncodeTime(h, n, sec, 0, tt)) return false;
  out = dd + tt;
  return true;
}

namespace {

// What printf's "%.Nd" writes: at least n digits, zeros in front, the sign
// before them (the formats below run for every line of the log).
std::string Digitos(int v, std::size_t n) {
  // Widened first, since the lowest int has no positive counterpart. -5 with n 2 gives "-05".
  const bool negativo = v < 0;
  std::string r = std::to_string(negativo ? -static_cast<long long>(v) : static_cast<long long>(v));
  if (r.size() < n) r.insert(0, n - r.size(), '0');
  return negativo ? "-" + r : r;
}

}  // namespace

std::string FormatDateTime(std::string_view f, TDateTime dt) {
  int y, m, d, h, n, s, ms;
  DecodeDate(dt, y, m, d);
  DecodeTime(dt, h, n, s, ms);
  const TFormatSettings& fs = FormatSettings();
  std::string out;
  // Tells minutes from months: m or mm after an hour writes minutes, as in "hh:mm". Separators and
  // quoted text leave the flag as it is; other specifiers clear it.
  bool lastWasHour = false;
  std::size_t i = 0;
  auto count = [&](char c) {
    std::size_t k = 0;
    while (i + k < f.size() && (f[i + k] | 0x20) == c) ++k;
    return k;
  };
  while (i < f.size()) {
    const char c = f[i];
    const char lc = static_cast<char>(c | 0x20);
    if (c == '\'' || c == '"') {
      // Without a closing quote, the rest of the format is copied.
      const std::size_t e = f.find(c, i + 1);
      const std::size_t stop = e == std::string_view::npos ? f.size() : e;
      out.append(f.substr(i + 1, stop - i - 1));
      i = stop + 1;
      continue;
    }
    if (c == '/') { out += fs.DateSeparator; ++i; continue; }
    if (c == ':') { out += fs.TimeSeparator; ++i; continue; }
    std::size_t k;
    switch (lc) {
      case 'y':
        k = count('y');
        out += k <= 2 ? Digitos(y % 100, 2) : Digitos(y, 4);
        i += k;
        lastWasHour = false;
        continue;
      case 'm':
        k = count('m');
        if (lastWasHour && k <= 2) {
          out += k == 1 ? IntToStr(n) : Digitos(n, 2);
        } else if (k == 1) {
          out += IntToStr(m);
        } else if (k == 2) {
          out += Digitos(m, 2);
        } else if (k == 3) {
          // m is 0 when DecodeDate refused the date; nothing is written then, as index -1 would
          // lie outside the table.
          out += m >= 1 ? kShortMonths[m - 1] : "";
        } else {
          out += m >= 1 ? kLongMonths[m - 1] : "";
        }
        i += k;
        lastWasHour = false;
        continue;
      case 'd': {
        k = count('d');
        // Taken from dt and not from y, m and d, so it is a valid index even for a refused date.
        // Five or more d write ShortDateFormat through a nested call, so that format must not hold
        // such a run itself.
        const int wd = DayOfWeek(dt) - 1;
        if (k == 1) out += IntToStr(d);
        else if (k == 2) out += Digitos(d, 2);
        else if (k == 3) out += kShortDays[wd];
        else if (k == 4) out += kLongDays[wd];
        else out += FormatDateTime(fs.ShortDateFormat, dt);
        i += k;
        lastWasHour = false;
        continue;
      }
      case 'h':
        k = count('h');
        out += k == 1 ? IntToStr(h) : Digitos(h, 2);
        i += k;
        lastWasHour = true;
        continue;
      case 'n':
        k = count('n');
        out += k == 1 ? IntToStr(n) : Digitos(n, 2);
        i += k;
        lastWasHour = false;
        continue;
      case 's':
        k = count('s');
        out += k == 1 ? IntToStr(s) : Digitos(s, 2);
        i += k;
        lastWasHour = false;
        continue;
      case 'z':
        k = count('z');
        out += k == 1 ? IntToStr(ms) : Digitos(ms, 3);
        i += k;
        lastWasHour = false;
        continue;
      default:
        out += c;
        ++i;
    }
  }
  return out;
}

std::string DateToStr(TDateTime dt) { return FormatDateTime(FormatSettings().ShortDateFormat, dt); }

std::string DateTimeToStr(TDateTime dt) {
  return DateToStr(dt) + " " + FormatDateTime(FormatSettings().LongTimeFormat, dt);
}

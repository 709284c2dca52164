// The clock behind TIME$, DATE$, TIMER and RANDOMIZE: the host's local time,
// or a local time set at start-up that then runs on in real time.
#include <cmath>
#include <ctime>

#include "expr/expr.h"

namespace {

double hostnow() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Days since 1 January 1970 of a date of the proleptic Gregorian calendar,
// and back.
int64_t daysfromcivil(int64_t y, int m, int d) {
    // January and February count as months 10 and 11 of the year before, so a leap day falls at
    // the end of the shifted year and moves no other month.
    y -= m <= 2;
    // Division truncates towards zero, so 399 is taken off a negative year first to round the
    // 400-year era down.
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the day count from 1 March of year 0 to 1 January 1970. For that date y is 1969,
    // era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 gives 0.
    return era * 146097 + doe - 719468;
}

void civilfromdays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365, so the last day of a leap year stays in its
    // year: doe 146096 gives 145999 / 365 = 399, not 400.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

bool leapyear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12, since it indexes the table; setclock checks the month before it calls this.
int monthdays(int y, int m) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leapyear(y) ? 29 : days[m - 1];
}

// Digits at text[at .. at + n - 1], or -1.
int field(const char* text, int at, int n) {
    int v = 0;
    for (int i = at; i < at + n; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        v = v * 10 + (text[i] - '0');
    }
    return v;
}

}  // namespace

clocklayout localclock() {
    clocklayout c{};
    double now = hostnow();
    if (!expression.clockset) {
        double whole = std::floor(now);
        time_t t = time_t(whole);
        tm local{};
        localtime_r(&t, &local);
        c.year = local.tm_year + 1900;
        c.month = local.tm_mon + 1;
        c.day = local.tm_mday;
        c.hour = local.tm_hour;
        c.minute = local.tm_min;
        c.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second
        c.secondsofday = c.hour * 3600 + c.minute * 60 + c.second + (now - whole);
        c.calendartime = int64_t(t);
        return c;
    }
    // With a set clock, the whole seconds elapsed advance both the local and the calendar time,
    // and the fraction goes into secondsofday alone.
    double elapsed = now - expression.startreal;
    if (elapsed < 0) elapsed = 0;  // the host clock was set back
    double wholeelapsed = std::floor(elapsed);
    int64_t local = expression.startlocal + int64_t(wholeelapsed);
    // Rounds down for times before 1970, keeping secs within 0 to 86399: local -1 gives day -1 and
    // second 86399.
    int64_t days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    int64_t secs = local - days * 86400;
    civilfromdays(days, c.year, c.month, c.day);
    c.hour = int(secs / 3600);
    c.minute = int(secs / 60 % 60);
    c.second = int(secs % 60);
    c.secondsofday = double(secs) + (elapsed - wholeelapsed);
    c.calendartime = expression.startcalendar + int64_t(wholeelapsed);
    return c;
}

bool setclock(const char* text) {
    if (!text) return false;
    // Exactly "YYYY-MM-DD HH:MM:SS".
    for (int i = 0; i < 19; ++i)
        if (text[i] == 0) return false;
    // The loop has found 19 non-zero characters, so reading text[19] stays within the string.
    if (text[19] != 0 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':')
        return false;
    int y = field(text, 0, 4), mo = field(text, 5, 2), d = field(text, 8, 2);
    int h = field(text, 11, 2), mi = field(text, 14, 2), s = field(text, 17, 2);
    // The -1 that field returns for a non-digit fails these range checks too.
    if (y < 1900 || mo < 1 || mo > 12 || d < 1 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 ||
        s > 59)
        return false;
    if (d > monthdays(y, mo)) return false;

    tm local{};
    local.tm_year = y - 1900;
    local.tm_mon = mo - 1;
    local.tm_mday = d;
    local.tm_hour = h;
    local.tm_min = mi;
    local.tm_sec = s;
    // Lets mktime work out whether daylight saving time applies on that date.
    local.tm_isdst = -1;
    time_t calendar = mktime(&local);

    expression.startreal = hostnow();
    expression.startlocal = daysfromcivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
    // mktime fails only for times the host cannot represent; the local time
    // is then taken as universal time.
    expression.startcalendar = calendar == time_t(-1) ? expression.startlocal : int64_t(calendar);
    // Set after all checks have passed, so a rejected text leaves the clock as it was.
    expression.clockset = true;
    return true;
}

void resetclock() { expression.clockset = false; }

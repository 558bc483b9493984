// Showing S: for any count M of a run of N points, the text of S = 2M/N is worked out again here
// from the exact fraction with 128-bit integers and compared with what the program shows: its
// form, its digits (rounded half up at the last place; within a thousandth of a unit of the
// last place from the half both roundings are allowed, since the extended-precision steps
// decide there), and that it reads back to within 10^-14 of 2M/N.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/errors.h"
#include "estimation/sampling.h"
#include "texts/number_texts.h"

namespace {

__extension__ typedef __int128 Int128;

struct Run {
  std::int32_t M;
  std::int32_t N;
};

[[noreturn]] void Fail(const Run& run, const std::string& separator, const std::string& shown,
                       const std::string& what) {
  std::fprintf(stderr, "S for M=%d N=%d separator '%s' shown as '%s': %s\n", run.M, run.N,
               separator.c_str(), shown.c_str(), what.c_str());
  std::abort();
}

Int128 Power10(int n) {
  Int128 p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

std::string Digits(Int128 value, int width) {
  std::string text(static_cast<std::size_t>(width), '0');
  for (int i = width - 1; i >= 0; --i, value /= 10) text[i] = static_cast<char>('0' + value % 10);
  return text;
}

std::string WithoutTrailingZeros(std::string digits) {
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  return digits;
}

// numerator / denominator * 10^scale rounded half up, and in `other` the other rounding when the
// exact value lies so close to the half that the extended-precision steps may take it (else the
// same value).
Int128 RoundHalfUp(Int128 numerator, Int128 denominator, int scale, Int128& other) {
  const Int128 scaled = numerator * Power10(scale);
  const Int128 q = scaled / denominator;
  const Int128 r = scaled % denominator;
  const Int128 off = 2 * r - denominator;  // (fraction - 1/2) * 2 * denominator
  const Int128 rounded = off >= 0 ? q + 1 : q;
  const bool near = (off < 0 ? -off : off) * 500 < denominator;
  other = near ? (off >= 0 ? q : q + 1) : rounded;
  return rounded;
}

// The texts the rules allow for 2|M| / |N| (> 0), without the sign.
void ExpectedTexts(Int128 twice_m, Int128 n, const std::string& ds, std::string& text,
                   std::string& other) {
  Int128 second = 0;
  auto fixed = [&](Int128 rounded) {
    const Int128 unit = Power10(15);
    const std::string decimals = WithoutTrailingZeros(Digits(rounded % unit, 15).substr(0, 14));
    const std::string whole = Digits(rounded / unit, 1);
    return decimals.empty() ? whole : whole + ds + decimals;
  };
  auto exponent = [&](Int128 rounded, int e) {
    if (rounded == Power10(15)) {  // rounded up to 1: one digit less below the point
      rounded = Power10(14);
      ++e;
    }
    const std::string digits = Digits(rounded, 15);
    const std::string rest = WithoutTrailingZeros(digits.substr(1));
    return (rest.empty() ? digits.substr(0, 1) : digits.substr(0, 1) + ds + rest) + "E-" +
           std::to_string(-e);
  };
  if (twice_m * 100000 >= n) {  // 2M/N >= 1E-5
    text = fixed(RoundHalfUp(twice_m, n, 15, second));
    other = fixed(second);
    return;
  }
  int k = 0;  // scalings by ten up to at least 0.1
  while (twice_m * Power10(k + 1) < n) ++k;
  text = exponent(RoundHalfUp(twice_m, n, k + 15, second), -(k + 1));
  other = exponent(second, -(k + 1));
}

// The shown text, with its separator as a full stop, as digits D and a power p: D * 10^-p.
bool ReadBack(const std::string& text, Int128& digits, int& power) {
  std::size_t at = 0;
  digits = 0;
  power = 0;
  bool any = false, point = false;
  for (; at < text.size() && text[at] != 'E'; ++at) {
    const char c = text[at];
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      digits = digits * 10 + (c - '0');
      any = true;
      if (point) ++power;
    } else {
      return false;
    }
  }
  if (!any) return false;
  if (at == text.size()) return true;
  if (text.compare(at, 2, "E-") != 0 || at + 2 == text.size()) return false;
  int e = 0;
  for (at += 2; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9' || e > 1000) return false;
    e = e * 10 + (text[at] - '0');
  }
  power += e;
  return true;
}

void Check(const Run& run, const std::string& ds) {
  base::Extended s;
  try {
    s = estimation::Estimate(run.M, run.N);
  } catch (const base::EInvalidOp& e) {
    if (run.M != 0 || run.N != 0) Fail(run, ds, "", "EInvalidOp for a count that is not 0/0");
    return;
  }
  if (run.M == 0 && run.N == 0) Fail(run, ds, "", "0/0 gave no EInvalidOp");
  const std::string shown = texts::FloatToStr(s, ds);

  const bool negative = (run.N < 0) != (run.M < 0);
  if (negative != (shown.rfind('-', 0) == 0)) Fail(run, ds, shown, "wrong sign");
  std::string body = shown.substr(negative ? 1 : 0);
  if (run.M == 0) {
    if (body != "0") Fail(run, ds, shown, "zero must show as 0 or -0");
    return;
  }

  const Int128 twice_m = 2 * static_cast<Int128>(run.M < 0 ? -static_cast<Int128>(run.M) : run.M);
  const Int128 n = run.N < 0 ? -static_cast<Int128>(run.N) : run.N;
  std::string text, other;
  ExpectedTexts(twice_m, n, ds, text, other);
  if (body != text && body != other) Fail(run, ds, shown, "expected " + text);

  // Independently of the digits above: the separator, the form and the nearness.
  const std::size_t sep = body.find(ds);
  if (sep != std::string::npos) {
    if (body.find(ds, sep + ds.size()) != std::string::npos) Fail(run, ds, shown, "two separators");
    body.replace(sep, ds.size(), ".");
  }
  Int128 digits = 0;
  int power = 0;
  if (!ReadBack(body, digits, power)) Fail(run, ds, shown, "does not read back as a number");
  errno = 0;
  char* end = nullptr;
  std::strtold(body.c_str(), &end);
  if (errno != 0 || end != body.c_str() + body.size()) Fail(run, ds, shown, "strtold rejects it");

  const std::size_t e = body.find('E');
  const bool exponent_form = e != std::string::npos;
  if (exponent_form != (twice_m * 100000 < n)) Fail(run, ds, shown, "wrong form");
  const std::string mantissa = body.substr(0, e);
  const std::size_t point = mantissa.find('.');
  if (point != std::string::npos) {
    const std::string decimals = mantissa.substr(point + 1);
    if (decimals.empty() || decimals.back() == '0') Fail(run, ds, shown, "trailing zero");
    if (!exponent_form && decimals.size() > 14) Fail(run, ds, shown, "more than 14 decimals");
  }
  if (exponent_form) {
    if (mantissa[0] == '0' || (point != std::string::npos && point != 1))
      Fail(run, ds, shown, "mantissa is not one digit, point, digits");
    if (mantissa.size() - (point != std::string::npos ? 1 : 0) > 15)
      Fail(run, ds, shown, "more than 15 significant digits");
    if (body[e + 2] == '0') Fail(run, ds, shown, "exponent with a leading zero");
  }

  // |D / 10^p - 2M/N| against 10^-14 of 2M/N for the exponent form and 10^-14 absolute for the
  // fixed form (which keeps 14 decimals, so values below 1 have fewer significant digits).
  const Int128 difference = digits * n - twice_m * Power10(power);
  const Int128 gap = difference < 0 ? -difference : difference;
  // gap / (n * 10^p) <= 10^-14 * scale, with scale 2M/N or 1; for whole numbers
  // gap * 10^14 <= limit is gap <= floor(limit / 10^14), which cannot overflow.
  const Int128 limit = exponent_form ? twice_m * Power10(power) : n * Power10(power);
  if (gap > limit / Power10(14)) Fail(run, ds, shown, "not within 1e-14 of 2M/N");
}

std::uint32_t Word(const std::uint8_t* data, std::size_t size, std::size_t at) {
  std::uint32_t w = 0;
  for (std::size_t i = 0; i < 4; ++i) w |= (at + i < size ? data[at + i] : 0u) << (8 * i);
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Run run{0, static_cast<std::int32_t>(Word(data, size, 0))};
  const std::uint32_t r = Word(data, size, 4);
  const std::uint8_t choice = size > 8 ? data[8] : 0;
  // |M| <= |N| as in a run, picked from the whole range or from where the texts change form.
  const std::int64_t points = run.N < 0 ? -static_cast<std::int64_t>(run.N) : run.N;
  std::int64_t m = 0;
  switch ((choice >> 2) & 3) {
    case 0:
      m = r % (points + 1);
      break;  // anywhere in 0 .. N
    case 1:
      m = r % (points / 100000 + 2);
      break;  // around and below S = 1E-5
    case 2:
      m = points - r % (points < 1000 ? points + 1 : 1000);
      break;  // S near 2
    default:
      m = points / 2 + r % 3 - 1;
      break;  // S near 1
  }
  if (m < 0) m = 0;
  if (m > points) m = points;
  if (m > INT32_MAX) m = INT32_MAX;  // N = -2^31
  run.M = static_cast<std::int32_t>(m);
  static const char* const kSeparators[] = {".", ",", "\xd9\xab"};  // the last: U+066B
  Check(run, kSeparators[(choice & 3) % 3]);
  return 0;
}

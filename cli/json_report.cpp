/*
 * Builds a run's report as JSON text by appending to a string. Each value is first made into a
 * finished piece of JSON, or nullopt when absent; AppendOptional then writes the piece as it
 * stands, or null, so a key is present in every report. Text therefore has to pass through
 * JsonString before it gets there.
 */
#include "cli/json_report.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "cli/shortest_number.h"

namespace cli {

namespace {

// Begins with a comma, so the object must already hold a key; the key itself is not escaped.
void AppendOptional(std::string& out, const char* key, const std::optional<std::string>& json) {
  out += ",\"";
  out += key;
  out += "\":";
  out += json ? *json : "null";
}

template <typename T>
std::optional<std::string> IntegerJson(const std::optional<T>& value) {
  if (!value) return std::nullopt;
  return std::to_string(*value);
}

std::optional<std::string> NumberJson(const std::optional<double>& value) {
  if (!value) return std::nullopt;
  return JsonNumber(*value);
}

std::optional<std::string> ErrorObject(const base::Status& status) {
  if (status) return std::nullopt;
  return "{\"class\":" + JsonString(status.Failure().class_name) +
         ",\"message\":" + JsonString(status.Failure().message) + "}";
}

}  // namespace

std::string ErrorJson(const base::Status& status) {
  return ErrorObject(status).value_or("null");
}

std::string JsonNumber(double value) {
  if (!std::isfinite(value)) return "null";
  std::string scientific = ShortestScientific(value);  // the shortest digits: -3.42e-04
  const std::size_t e = scientific.find('e');
  int exponent = 0;
  const char* const exponent_text = scientific.data() + e + 1;
  // from_chars accepts a minus but no plus, so a plus is stepped over; "-04" reads as -4.
  std::from_chars(exponent_text + (*exponent_text == '+'), scientific.data() + scientific.size(),
                  exponent);
  // Plain decimals from 10^-6 up to 10^21, as readers of JSON commonly write them: 0.0001, not
  // the 1e-04 that is one character shorter.
  if (exponent < -6 || exponent >= 21) return scientific;
  const bool negative = scientific[0] == '-';
  std::string digits = scientific.substr(negative ? 1 : 0, e - (negative ? 1 : 0));
  // Sign and dot are gone now: -3.42e-04 leaves the digits 342 and the exponent -4.
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  std::string plain = negative ? "-" : "";
  if (exponent < 0) {
    // For -3.42e-04 three zeros go between the dot and the digits, which gives -0.000342.
    plain += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else {
    // The number of digits before the decimal point. 1.5e+03 has 4, so 15 is filled up to 1500;
    // 1.2345e+02 has 3, so the point falls inside the digits: 123.45.
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) {
      plain += digits + std::string(whole - digits.size(), '0');
    } else {
      plain += digits.substr(0, whole) + "." + digits.substr(whole);
    }
  }
  return plain;
}

std::string ReportJson(const study::Run& r, const base::Status& picture_written,
                       const base::Status& study_written) {
  // Reads one figure of the estimate through a pointer to member; a run without an estimate gives
  // nullopt, and so null, for all four.
  const auto figure = [&](double study::EstimateSummary::*member) {
    return r.estimate ? std::optional(JsonNumber((*r.estimate).*member)) : std::nullopt;
  };
  std::string out = "{\"format\":";
  out += std::to_string(kReportFormat);
  out += ",\"N\":";
  // The text of N can hold any bytes, so it is escaped as a string; N_value carries the number, or
  // null when there is none.
  out += JsonString(r.n_text);
  AppendOptional(out, "N_value", IntegerJson(r.n));
  AppendOptional(out, "M", IntegerJson(r.m));
  AppendOptional(out, "S", r.s_text ? std::optional(JsonString(*r.s_text)) : std::nullopt);
  AppendOptional(out, "S_value", NumberJson(r.s_value));
  AppendOptional(out, "seed", IntegerJson(r.seed));
  AppendOptional(out, "standard_error", figure(&study::EstimateSummary::standard_error));
  AppendOptional(out, "ci95_low", figure(&study::EstimateSummary::ci95_low));
  AppendOptional(out, "ci95_high", figure(&study::EstimateSummary::ci95_high));
  AppendOptional(out, "deviation", figure(&study::EstimateSummary::deviation));
  AppendOptional(out, "cells_hit", IntegerJson(r.cells_hit));
  AppendOptional(out, "seconds", JsonNumber(r.seconds));
  AppendOptional(out, "threads", std::to_string(r.workers));
  // The three errors have keys of their own, so a picture that could not be written does not hide
  // the run's own failure.
  AppendOptional(out, "error", ErrorObject(r.status));
  AppendOptional(out, "picture_error", ErrorObject(picture_written));
  AppendOptional(out, "study_error", ErrorObject(study_written));
  out += '}';
  return out;
}

}  // namespace cli

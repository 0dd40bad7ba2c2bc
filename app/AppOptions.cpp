/*
 * Turns the command-line arguments into an AppOptions in one left-to-right pass, then checks the
 * combinations that exclude each other. Parsing stops at the first bad argument, with the reason
 * in the caller's error string and no options returned. A repeated option overwrites its earlier
 * value, except --mod, which accumulates. The arguments must come without the program name, which
 * would be refused as an unknown option.
 */
#include "app/AppOptions.h"

#include <charconv>
#include <cmath>

namespace rf::app {

const char* Usage() {
  return "usage: ragfight [--headless] [--scene NAME] [--frames N | --seconds S] [--dt SECONDS] [--seed N]\n"
         "                [--content DIR] [--mod DIR]... [--prefs PATH] [--log FILE] [--trace FILE]\n"
         "                [--report FILE] [--input FILE] [--screenshot FILE.png] [--autoplay] [--guides]\n"
         "                [--record FILE]\n"
         "       ragfight [--headless] --replay FILE\n"
         "       ragfight [--prefs PATH] --export-prefs FILE | --import-prefs FILE\n"
         "       ragfight --version | --help";
}

namespace {
// Succeeds only when the whole string is consumed, so "12x" fails for integers and floating-point
// numbers alike.
template <class T>
bool ParseNumber(const std::string& s, T& out) {
  if constexpr (std::is_floating_point_v<T>) {
    try {
      size_t used = 0;
      out = static_cast<T>(std::stod(s, &used));
      // stod also reads "inf" and "nan"; the finite test refuses them, so the callers' range
      // checks never see a NaN.
      return used == s.size() && std::isfinite(out);
    } catch (...) {
      return false;
    }
  } else {
    // from_chars throws nothing and reports overflow through ec. It takes no leading space or plus
    // sign, and a minus only for signed types, so "-1" fails for the unsigned seed.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
  }
}
}  // namespace

std::optional<AppOptions> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  AppOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      // Moves the loop's own index, so the value is not read again as an option. The next argument
      // is taken as it stands, even with leading dashes: "--frames -5" gets as far as the range
      // check.
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--guides") {
      o.guides = true;
    } else if (a == "--help" || a == "-h") {
      // Parsing goes on after this, so a bad argument later in the line still ends in an error.
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--scene") {
      if (!value(o.scene)) return std::nullopt;
    } else if (a == "--frames") {
      long long n = 0;
      if (!value(v)) return std::nullopt;
      // The comma operator sets the error first, then yields the nullopt that is returned.
      if (!ParseNumber(v, n) || n < 0) return error = "--frames needs a whole number >= 0, not \"" + v + "\"", std::nullopt;
      o.frames = n;
    } else if (a == "--seconds") {
      double s = 0;
      if (!value(v)) return std::nullopt;
      if (!ParseNumber(v, s) || s < 0) return error = "--seconds needs a number >= 0, not \"" + v + "\"", std::nullopt;
      o.seconds = s;
    } else if (a == "--dt") {
      double s = 0;
      if (!value(v)) return std::nullopt;
      if (!ParseNumber(v, s) || s <= 0 || s > 1) return error = "--dt needs seconds in (0, 1], not \"" + v + "\"", std::nullopt;
      o.dt = s;
    } else if (a == "--seed") {
      if (!value(v)) return std::nullopt;
      if (!ParseNumber(v, o.seed)) return error = "--seed needs a whole number, not \"" + v + "\"", std::nullopt;
    } else if (a == "--content") {
      if (!value(o.content)) return std::nullopt;
    } else if (a == "--mod") {
      if (!value(v)) return std::nullopt;
      o.mods.push_back(v);
    } else if (a == "--prefs") {
      if (!value(o.prefs)) return std::nullopt;
    } else if (a == "--log") {
      if (!value(o.log)) return std::nullopt;
    } else if (a == "--trace") {
      if (!value(o.trace)) return std::nullopt;
    } else if (a == "--report") {
      if (!value(o.report)) return std::nullopt;
    } else if (a == "--input") {
      if (!value(o.input)) return std::nullopt;
    } else if (a == "--record") {
      if (!value(o.record)) return std::nullopt;
    } else if (a == "--replay") {
      if (!value(o.replay)) return std::nullopt;
    } else if (a == "--import-prefs") {
      if (!value(o.importPrefs)) return std::nullopt;
    } else if (a == "--export-prefs") {
      if (!value(o.exportPrefs)) return std::nullopt;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return std::nullopt;
    } else {
      error = "unknown option \"" + a + "\"";
      return std::nullopt;
    }
  }
  // These checks wait until all arguments are read, so the order of options does not matter. An
  // empty string counts as not given.
  if (!o.importPrefs.empty() && !o.exportPrefs.empty()) {
    error = "give --import-prefs or --export-prefs, not both";
    return std::nullopt;
  }
  if (!o.replay.empty() && (!o.input.empty() || o.autoplay || !o.record.empty())) {
    error = "--replay plays the recorded input: give no --input, --autoplay or --record with it";
    return std::nullopt;
  }
  // Tests presence, not value: "--frames 0 --seconds 0" is refused too.
  if (o.frames && o.seconds) {
    error = "give --frames or --seconds, not both";
    return std::nullopt;
  }
  return o;
}

}  // namespace rf::app

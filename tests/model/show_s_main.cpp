// Reads "M N" pairs and prints the text of S = 2M / N for each, one per line (for the model test).
#include <iostream>

#include "base/errors.h"
#include "estimation/sampling.h"
#include "texts/number_texts.h"

int main(int argc, char** argv) {
  const std::string separator = argc > 1 ? argv[1] : ".";
  long long m = 0, n = 0;
  while (std::cin >> m >> n) {
    try {
      std::cout << texts::FloatToStr(estimation::Estimate(static_cast<std::int32_t>(m),
                                                          static_cast<std::int32_t>(n)),
                                     separator)
                << "\n";
    } catch (const base::Exception& e) {
      std::cout << e.Message() << "\n";
    }
  }
}

// The page's questions and the study's answers, through the module's memory. Texts cross as
// UTF-8 with their length, so that a NUL inside the text of N arrives as typed.
#include "lesson/lesson_web.h"

#include <emscripten.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "lesson/lesson.h"

namespace lesson {
namespace {

// clang-format off
EM_JS(char*, JsQuestionText, (int id, int* length), {
  var bytes = new TextEncoder().encode(String(Module["mcareaLessons"][id].n));
  var copy = _malloc(bytes.length + 1);
  if (!copy) return 0;
  HEAPU8.set(bytes, copy);
  HEAP32[length >> 2] = bytes.length;
  return copy;
});
// 0 the seed, 1 the runs of the series, 2 the frames.
EM_JS(double, JsQuestionNumber, (int id, int which), {
  var question = Module["mcareaLessons"][id];
  return Number([question.seed, question.repeats, question.frames][which]) || 0;
});
EM_JS(void, JsAnswer, (int id, const char* json, int json_length, const std::uint32_t* pixels,
                       int count), {
  var text = new TextDecoder().decode(HEAPU8.slice(json, json + json_length));
  var picture = HEAPU32.slice(pixels >> 2, (pixels >> 2) + count);
  Module["mcareaLessonAnswered"](id, text, picture);
});
// clang-format on

}  // namespace

void AnswerPageQuestion(int id) {
  int length = 0;
  const std::unique_ptr<char, decltype(&std::free)> text(JsQuestionText(id, &length), &std::free);
  Question question;
  if (text) question.n_text.assign(text.get(), static_cast<std::size_t>(length));
  // The page checks its numbers; outside their ranges they count as none.
  const auto whole = [&](int which, double top) {
    const double value = JsQuestionNumber(id, which);
    return value >= 0 && value <= top ? std::floor(value) : 0.0;
  };
  question.seed = static_cast<std::uint32_t>(whole(0, 4294967295.0));
  question.repeats = static_cast<std::int64_t>(whole(1, kMostRepeats));
  question.frames = static_cast<int>(whole(2, kMostFrames));
  const Answer answer = Teach(question);
  JsAnswer(id, answer.json.c_str(), static_cast<int>(answer.json.size()), answer.pixels.data(),
           static_cast<int>(answer.pixels.size()));
}

}  // namespace lesson

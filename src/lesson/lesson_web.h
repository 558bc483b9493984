#pragma once

namespace lesson {

// Answers the page's question `id` (the page holds it in Module.mcareaLessons): reads it, asks
// the study and hands the answer to Module.mcareaLessonAnswered. Called by the window's event
// loop, so that no run of the panel ever overlaps one of the window.
void AnswerPageQuestion(int id);

}  // namespace lesson

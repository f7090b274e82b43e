#include "engine/verb_steps.h"

#include <gtest/gtest.h>

#include "engine/parse_command.h"
#include "engine/run_queued_command.h"
#include "tasks/task_table.h"
#include "testing/executor_world.h"

namespace {

// Every outcome that a page can give an action; kUnanswered is the last.
std::vector<ActionStatus> AllActionStatuses() {
  std::vector<ActionStatus> statuses;
  for (int s = 0; s <= static_cast<int>(ActionStatus::kUnanswered); ++s)
    statuses.push_back(static_cast<ActionStatus>(s));
  return statuses;
}

// The executors' contexts that verb belongs to.
std::vector<VerbContext> ExecutorsOf(const Verb& verb) {
  std::vector<VerbContext> contexts;
  for (VerbContext context : {kCommandLine, kQueue}) {
    if ((verb.contexts & context) != 0) contexts.push_back(context);
  }
  return contexts;
}

// A message that a step logs is one of its executor's list, with the outcome that the list gives
// it, whatever the page answered the verb's action: the fuzzer and the executors' tests rely on
// the list being whole. The page is found, read and acted on through the in-memory page, with a
// view that takes keys and one that takes none.
TEST(VerbSteps, EveryMessageOfEveryStepIsInItsExecutorsList) {
  for (const Verb& verb : kVerbs) {
    const std::string action = ParseCommand(std::string(verb.example)).action;
    for (const VerbContext context : ExecutorsOf(verb)) {
      const std::vector<StepMessage> messages = StepMessagesOf(context);
      for (const ActionStatus acted : AllActionStatuses()) {
        for (const bool view : {true, false}) {
          SCOPED_TRACE(std::string(verb.example) + ", status " +
                       std::to_string(static_cast<int>(acted)) + (view ? "" : ", no view"));
          CExecutorWorld world;
          world.page.Add({{"title", "聚义厅 12"}});
          int count = 0;
          ASSERT_EQ(world.page.BeginOperation(&count), PageStatus::kOk);
          CommandContext noView{world.page, world.panes, world.log};
          CTaskTable tasks;
          tasks.AddBuiltInTasks();
          const StepResult step =
              ActOnElement(&verb, {.ctx = view ? world.ctx : noView,
                                   .context = context,
                                   .action = action,
                                   .position = 0,
                                   .acted = acted,
                                   .levels = context == kQueue ? &tasks : nullptr});
          world.page.EndOperation();
          if (step.message.empty()) continue;
          const StepMessage* known = FindStepMessage(messages, step.message);
          ASSERT_NE(known, nullptr) << step.message;
          EXPECT_EQ(known->outcome, step.outcome) << step.message;
        }
      }
    }
  }
}

// A refusal is logged before the page is asked: it is one of the list's, as a bad condition.
TEST(VerbSteps, ARefusalIsInTheListAsUnreadable) {
  const Verb& press = VerbOfKind(VerbKind::kPress);
  EXPECT_EQ(RefusalOf(&press, "press Enter element"), "");
  const std::string refused = RefusalOf(&press, "press Enterr element");
  for (const VerbContext context : {kCommandLine, kQueue}) {
    const std::vector<StepMessage> messages = StepMessagesOf(context);
    const StepMessage* known = FindStepMessage(messages, refused);
    ASSERT_NE(known, nullptr) << refused;
    EXPECT_EQ(known->outcome, StepOutcome::kUnreadable);
  }
}

// No text of a list stands for two outcomes that its executor tells apart, so that a message
// gives its result.
TEST(VerbSteps, EachMessageGivesOneResult) {
  for (const VerbContext context : {kCommandLine, kQueue}) {
    const std::vector<StepMessage> messages = StepMessagesOf(context);
    for (const StepMessage& message : messages) {
      const StepMessage* first = FindStepMessage(messages, message.text);
      ASSERT_NE(first, nullptr);
      if (context == kCommandLine) {
        EXPECT_EQ(ExecResultOf(first->outcome), ExecResultOf(message.outcome)) << message.text;
      } else {
        EXPECT_EQ(LineOutcomeOf(first->outcome), LineOutcomeOf(message.outcome)) << message.text;
      }
    }
  }
}

}  // namespace

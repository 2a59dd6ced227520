// Controller definitions read from data: what is accepted, and what is refused with file:line.
#include <gtest/gtest.h>

#include "AnimationTestUtil.h"

namespace shackle {
namespace {

// Lines of a controller file; line N of the file is element N-1.
std::string Lines(std::initializer_list<const char*> lines) {
  // Ends each element with a newline, the last one included. Two elements "{" and "}" become
  // "{\n}\n", which is what keeps element numbers and reported lines in step.
  std::string text;
  for (const char* l : lines) text += std::string(l) + "\n";
  return text;
}

// Counts a file as refused if either step fails: parsing the text or reading the definition from
// it. The error comes from the step that failed, and the name "ctl.json" is what the messages
// start with.
bool Refuse(const std::string& text, std::string& error) {
  DataNode node;
  // Malformed text stops here, as there is no complete tree to read a definition from.
  if (!ParseData(text, "ctl.json", node, error)) return true;
  ControllerDefinition d;
  return !ReadControllerDefinition(node, "ctl.json", d, error);
}

TEST(ControllerDefinition, BadFilesAreRefusedAtTheirLine) {
  struct Case {
    const char* what;
    std::string text;
    const char* expected;  // "ctl.json:LINE: ..." or its start
  };
  const Case cases[] = {
      {"malformed JSON",
       Lines({"{", "  \"bools\": [\"A\"]", "  \"states\": []", "}"}), "ctl.json:3:"},
      {"unknown target state",
       Lines({"{\"bools\": [\"A\"],", " \"states\": [{\"name\": \"Idle\", \"length\": 1}],",
              " \"transitions\": [", "  {\"from\": \"Idle\",", "   \"to\": \"Nowhere\", \"when\": {\"A\": true}}]}"}),
       "ctl.json:5: target state \"Nowhere\" is not a state"},
      {"unknown source state",
       Lines({"{\"bools\": [\"A\"],", " \"states\": [{\"name\": \"Idle\", \"length\": 1}],",
              " \"transitions\": [{\"from\": [\"Idle\",", "   \"Walk\"], \"to\": \"Idle\", \"when\": {\"A\": true}}]}"}),
       "ctl.json:4: source state \"Walk\" is not a state"},
      {"length of the wrong type",
       Lines({"{\"states\": [", "  {\"name\": \"Idle\",", "   \"length\": \"long\"}]}"}),
       "ctl.json:3: expected a number, found a string"},
      {"loop of the wrong type",
       Lines({"{\"states\": [", "  {\"name\": \"Idle\", \"length\": 1, \"loop\": 1}]}"}),
       "ctl.json:2: expected true or false, found a number"},
      {"a length of zero",
       Lines({"{\"states\": [", "  {\"name\": \"Idle\", \"length\": 0}]}"}), "ctl.json:2: expected a number above 0"},
      {"a state without a length",
       Lines({"{\"states\": [", "  {\"name\": \"Idle\"}]}"}), "ctl.json:2: state \"Idle\" needs a length"},
      {"a misspelt key",
       Lines({"{\"states\": [", "  {\"name\": \"Idle\", \"length\": 1,", "   \"lenght\": 2}]}"}),
       "ctl.json:3: unknown key \"lenght\" in a state"},
      {"a state defined twice",
       Lines({"{\"states\": [{\"name\": \"Idle\", \"length\": 1},", "  {\"name\": \"Idle\", \"length\": 1}]}"}),
       "ctl.json:2: state \"Idle\" is defined twice"},
      {"an unknown bool in a condition",
       Lines({"{\"bools\": [\"A\"], \"states\": [{\"name\": \"Idle\", \"length\": 1}, {\"name\": \"Run\", \"length\": 1}],",
              " \"transitions\": [{\"from\": \"Idle\", \"to\": \"Run\", \"when\": {", "   \"IsRuning\": true}}]}"}),
       "ctl.json:3: \"IsRuning\" is not a bool parameter"},
      {"a bool condition of the wrong type",
       Lines({"{\"bools\": [\"A\"], \"states\": [{\"name\": \"Idle\", \"length\": 1}, {\"name\": \"Run\", \"length\": 1}],",
              " \"transitions\": [{\"from\": \"Idle\", \"to\": \"Run\",", "   \"when\": {\"A\": \"yes\"}}]}"}),
       "ctl.json:3: expected true or false, found a string"},
      {"an unknown trigger",
       Lines({"{\"triggers\": [\"Throw\"], \"states\": [{\"name\": \"Idle\", \"length\": 1}, {\"name\": \"T\", \"length\": 1}],",
              " \"transitions\": [{\"from\": \"*\", \"to\": \"T\",", "   \"triggers\": [\"Trow\"]}]}"}),
       "ctl.json:3: \"Trow\" is not a trigger"},
      {"an exit at the end of a looping state",
       Lines({"{\"states\": [{\"name\": \"Idle\", \"length\": 1}, {\"name\": \"Run\", \"length\": 1},",
              "  {\"name\": \"X\", \"length\": 1}],", " \"transitions\": [", "  {\"from\": \"Run\", \"to\": \"Idle\", \"atEnd\": true}]}"}),
       "ctl.json:4: state \"Run\" loops, so it never ends"},
      {"end operations on a looping state",
       Lines({"{\"states\": [", "  {\"name\": \"Idle\", \"length\": 1, \"end\": [\"GettingUp\"]}]}"}),
       "ctl.json:2: state \"Idle\" loops, so it never ends"},
      {"a transition with no condition",
       Lines({"{\"states\": [{\"name\": \"Idle\", \"length\": 1}, {\"name\": \"Run\", \"length\": 1}],",
              " \"transitions\": [", "  {\"from\": \"Idle\", \"to\": \"Run\"}]}"}),
       "ctl.json:3: a transition needs a condition"},
      {"a name both a bool and a trigger",
       Lines({"{\"bools\": [\"Dive\"], \"triggers\": [\"Dive\"],", " \"states\": [{\"name\": \"Idle\", \"length\": 1}]}"}),
       "ctl.json:1: \"Dive\" is both a bool and a trigger"},
      {"an unknown default state",
       Lines({"{\"states\": [{\"name\": \"Idle\", \"length\": 1}],", " \"default\": \"Sleep\"}"}),
       "ctl.json:2: default state \"Sleep\" is not a state"},
      {"no states", Lines({"{", " \"states\": []}"}), "ctl.json:2: \"states\" expects a non-empty array"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so a message from the case before cannot satisfy this one.
    std::string error;
    EXPECT_TRUE(Refuse(c.text, error)) << c.what;
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix. Text may follow the expected part, such as a longer explanation or further problems.
    EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.what << "\n  got: " << error;
  }
}

TEST(ControllerDefinition, EveryProblemOfAFileIsListed) {
  std::string text = Lines({"{\"states\": [", "  {\"name\": \"Idle\", \"length\": -1},", "  {\"name\": \"Run\", \"loop\": 2}]}"});
  std::string error;
  ASSERT_TRUE(Refuse(text, error));
  // Searched for anywhere in the text, so the order in which the problems are listed is left open.
  EXPECT_NE(error.find("ctl.json:2: expected a number above 0"), std::string::npos) << error;
  EXPECT_NE(error.find("ctl.json:3: expected true or false"), std::string::npos) << error;
  EXPECT_NE(error.find("ctl.json:3: state \"Run\" needs a length"), std::string::npos) << error;
}

TEST(ControllerDefinition, AcceptedFileKeepsItsMeaning) {
  // Every optional setting is given in one place and left out in another, so one definition shows
  // both the values read and the defaults.
  ControllerDefinition d = testing::Define("door", R"({
    "bools": ["Open"], "triggers": ["Slam"], "default": "Shut",
    "states": [{"name": "Swing", "length": 0.8, "loop": false, "end": ["Opened", "Creak"], "pose": "DoorOpen"},
               {"name": "Shut", "length": 1, "speed": 2}],
    "transitions": [
      {"from": ["Shut", "Swing"], "to": "Swing", "when": {"Open": true}, "fade": 0},
      {"from": "*", "to": "Shut", "triggers": ["Slam"]}]
  })");
  ASSERT_EQ(d.states.size(), 2u);
  // "Shut" is the second state, so this would fail if the reader ignored "default" and took the
  // first state.
  EXPECT_EQ(d.defaultState, d.FindState("Shut"));
  EXPECT_EQ(d.states[0].pose, "DoorOpen");
  EXPECT_EQ(d.states[1].pose, "Shut") << "a state's pose is its name unless given";
  EXPECT_FALSE(d.states[0].loop);
  // "Shut" gives no "loop", which shows that states loop unless told otherwise.
  EXPECT_TRUE(d.states[1].loop);
  EXPECT_EQ(d.states[1].speed, 2.0f);
  EXPECT_EQ(d.states[0].endOperations, (std::vector<std::string>{"Opened", "Creak"}));
  // A list of sources is one transition per source; any-state transitions are tried first.
  ASSERT_EQ(d.transitions.size(), 3u);
  // The file lists the "Open" transition first and the "*" one last. Its two sources make two
  // entries, and the "*" entry moves ahead of them, giving: any state, "Shut", "Swing". Code that
  // relied on file order would test a door's bool before its trigger.
  EXPECT_EQ(d.transitions[0].from, AnimatorTransition::kAnyState);
  EXPECT_EQ(d.transitions[0].triggers, std::vector<int>{d.FindTrigger("Slam")});
  EXPECT_EQ(d.transitions[1].from, d.FindState("Shut"));
  EXPECT_EQ(d.transitions[2].from, d.FindState("Swing"));
  // The last entry comes from the second source of the list, so this shows that settings of the
  // shared transition reach each entry made from it. Zero is accepted for a fade, unlike for a
  // length.
  EXPECT_EQ(d.transitions[2].fade, 0.0f);
  ASSERT_EQ(d.transitions[1].bools.size(), 1u);
  // A condition is kept as the index of the bool and the value it must have, not as a name.
  EXPECT_EQ(d.transitions[1].bools[0], (std::pair<int, bool>{d.FindBool("Open"), true}));
}

TEST(ControllerDefinition, AMissingFileIsRefusedWithItsPath) {
  ControllerDefinition d;
  std::string error;
  EXPECT_FALSE(LoadControllerDefinition("/nonexistent/ghost.json", d, error));
  // Compared in full: the message has the path but no line number, since no content was read.
  EXPECT_EQ(error, "/nonexistent/ghost.json: cannot be read");
}

}  // namespace
}  // namespace shackle

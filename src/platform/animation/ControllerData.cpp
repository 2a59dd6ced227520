// Reading controller definitions from data: every name a transition uses must be a state or parameter
// of the same file, and every problem is reported with its line before anything is used.
#include <filesystem>
#include <set>

#include "platform/animation/Animation.h"
#include "platform/animation/DataErrors.h"
#include "platform/data/Data.h"

namespace shackle {

namespace {

// The position found here is the number that transitions store for a bool or trigger, so the order
// of the name lists must not change once transitions have been read. Gives -1 when the name is
// absent.
int IndexOf(const std::vector<std::string>& names, std::string_view name) {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return int(i);
  return -1;
}

// Fills one ControllerDefinition from a parsed file. Problems are collected rather than ending the
// read, so one run reports as many as it can; when Read gives false, the definition may be half
// filled and must be thrown away.
class ControllerReader {
 public:
  ControllerReader(const std::string& fileName, ControllerDefinition& out) : errors_(fileName), out_(out) {}

  bool Read(const DataNode& file) {
    if (!file.IsObject()) {
      errors_.Fail(file.line, "expected an object with \"states\"");
      return errors_.Finish();
    }
    // A misspelt key would otherwise be ignored silently and leave its default in force.
    for (const auto& [key, value] : file.members)
      if (key != "bools" && key != "triggers" && key != "default" && key != "states" && key != "transitions")
        errors_.Fail(value.line, "unknown key \"" + key + "\"");
    ReadNames(file.Member("bools"), "bools", out_.bools);
    ReadNames(file.Member("triggers"), "triggers", out_.triggers);
    // The names are plain strings by now and no longer know their lines, so a clash is reported at
    // the line of the whole file object.
    for (const std::string& b : out_.bools)
      if (IndexOf(out_.triggers, b) >= 0) errors_.Fail(file.line, "\"" + b + "\" is both a bool and a trigger");
    // States must be in place before the default and the transitions, which both turn state names
    // into indices; parameters come earlier for the same reason.
    ReadStates(file.Member("states"), file.line);
    ReadDefault(file.Member("default"));
    if (const DataNode* transitions = file.Member("transitions")) {
      if (!transitions->IsArray()) {
        errors_.Fail(transitions->line, "\"transitions\" expects an array");
      } else {
        // Transitions from any state end up ahead of those from a named state, each group in file
        // order. A file listing A (from "idle"), B (from "*"), C (from "walk") gives B, A, C.
        std::vector<AnimatorTransition> any, fromState;
        for (const DataNode& t : transitions->items) ReadTransition(t, any, fromState);
        out_.transitions = std::move(any);
        out_.transitions.insert(out_.transitions.end(), fromState.begin(), fromState.end());
      }
    }
    return errors_.Finish();
  }

  std::string Errors() const { return errors_.Text(); }

 private:
  void ReadNames(const DataNode* node, const char* what, std::vector<std::string>& names) {
    if (!node) return;
    if (!node->IsArray()) {
      errors_.Fail(node->line, std::string("\"") + what + "\" expects an array of names");
      return;
    }
    // A faulty name is reported and skipped while the rest are still read. That shifts later
    // indices, which does no harm because a single error refuses the whole definition.
    for (const DataNode& n : node->items) {
      if (!n.IsString() || n.text.empty()) {
        errors_.Fail(n.line, std::string("\"") + what + "\" holds names, found " + DataNode::KindName(n.kind));
      } else if (IndexOf(names, n.text) >= 0) {
        errors_.Fail(n.line, "\"" + n.text + "\" is listed twice");
      } else {
        names.push_back(n.text);
      }
    }
  }

  // A missing node has no line of its own, so the file's line stands in for it.
  void ReadStates(const DataNode* node, int fileLine) {
    if (!node || !node->IsArray() || node->items.empty()) {
      errors_.Fail(node ? node->line : fileLine, "\"states\" expects a non-empty array of states");
      return;
    }
    for (const DataNode& n : node->items) {
      if (!n.IsObject()) {
        errors_.Fail(n.line, "a state is an object, found " + std::string(DataNode::KindName(n.kind)));
        continue;
      }
      AnimatorState state;
      // Keys may come in any order, so checks that involve two of them, such as "loop" with "end",
      // wait until after this loop.
      for (const auto& [key, value] : n.members) {
        if (key == "name") {
          if (errors_.Text(value, state.name) && state.name.empty()) errors_.Fail(value.line, "a state needs a name");
        } else if (key == "length") {
          errors_.Positive(value, state.length);
        } else if (key == "loop") {
          errors_.Bool(value, state.loop);
        } else if (key == "speed") {
          errors_.NonNegative(value, state.speed);
        } else if (key == "pose") {
          errors_.Text(value, state.pose);
        } else if (key == "end") {
          if (!value.IsArray()) {
            errors_.Fail(value.line, "\"end\" expects an array of operation names");
            continue;
          }
          for (const DataNode& op : value.items) {
            std::string name;
            if (errors_.Text(op, name)) state.endOperations.push_back(name);
          }
        } else {
          errors_.Fail(value.line, "unknown key \"" + key + "\" in a state");
        }
      }
      // Tests only that the key is present; an empty name or one of the wrong kind was already
      // reported in the loop above.
      if (!n.Member("name")) errors_.Fail(n.line, "a state needs a name");
      if (!n.Member("length")) errors_.Fail(n.line, "state \"" + state.name + "\" needs a length (seconds)");
      if (state.loop && !state.endOperations.empty())
        errors_.Fail(n.line, "state \"" + state.name + "\" loops, so it never ends: its \"end\" would never run");
      // The new state is not in the list yet, so a match can only be an earlier one.
      if (out_.FindState(state.name) >= 0 && !state.name.empty())
        errors_.Fail(n.line, "state \"" + state.name + "\" is defined twice");
      // A state without a pose, or with an empty one, uses the pose that carries its own name.
      if (state.pose.empty()) state.pose = state.name;
      // A state with errors is still added, so transitions that name it do not produce follow-on
      // errors.
      out_.states.push_back(std::move(state));
    }
  }

  void ReadDefault(const DataNode* node) {
    if (!node) return;  // the first state
    std::string name;
    if (!errors_.Text(*node, name)) return;
    int index = out_.FindState(name);
    if (index < 0) errors_.Fail(node->line, "default state \"" + name + "\" is not a state of this controller");
    else out_.defaultState = index;
  }

  // Resolves a state name and reports a failure itself; callers need only test for a result below
  // 0.
  int StateAt(const DataNode& n, const char* role) {
    std::string name;
    if (!errors_.Text(n, name)) return -2;
    int index = out_.FindState(name);
    if (index < 0) errors_.Fail(n.line, std::string(role) + " state \"" + name + "\" is not a state of this controller");
    return index < 0 ? -2 : index;
  }

  // Expands one entry of the file into one transition per source: "from": ["idle", "walk"] with
  // those states at 0 and 1 gives two copies that differ only in their from index.
  void ReadTransition(const DataNode& n, std::vector<AnimatorTransition>& any,
                      std::vector<AnimatorTransition>& fromState) {
    if (!n.IsObject()) {
      errors_.Fail(n.line, "a transition is an object, found " + std::string(DataNode::KindName(n.kind)));
      return;
    }
    AnimatorTransition t;
    std::vector<int> sources;
    // Set by any failed key, so the remaining keys are still checked before the transition is
    // dropped.
    bool bad = false;
    for (const auto& [key, value] : n.members) {
      if (key == "from") {
        // The star counts only as a plain text. Inside an array it is looked up like any other
        // state name.
        if (value.IsString() && value.text == "*") {
          sources.push_back(AnimatorTransition::kAnyState);
        } else if (value.IsArray()) {
          for (const DataNode& s : value.items) {
            int index = StateAt(s, "source");
            if (index < 0) bad = true;
            else sources.push_back(index);
          }
        } else {
          int index = StateAt(value, "source");
          if (index < 0) bad = true;
          else sources.push_back(index);
        }
      } else if (key == "to") {
        t.to = StateAt(value, "target");
        if (t.to < 0) bad = true;
      } else if (key == "when") {
        if (!value.IsObject()) {
          errors_.Fail(value.line, "\"when\" expects an object of bool parameters and values");
          bad = true;
          continue;
        }
        for (const auto& [parameter, wanted] : value.members) {
          // Only the bool list is searched, so naming a trigger under "when" is an error.
          int index = out_.FindBool(parameter);
          bool v = false;
          if (index < 0) {
            errors_.Fail(wanted.line, "\"" + parameter + "\" is not a bool parameter of this controller");
            bad = true;
          } else if (errors_.Bool(wanted, v)) {
            t.bools.push_back({index, v});
          } else {
            bad = true;
          }
        }
      } else if (key == "triggers") {
        if (!value.IsArray()) {
          errors_.Fail(value.line, "\"triggers\" expects an array of trigger names");
          bad = true;
          continue;
        }
        for (const DataNode& trig : value.items) {
          std::string name;
          if (!errors_.Text(trig, name)) {
            bad = true;
            continue;
          }
          int index = out_.FindTrigger(name);
          if (index < 0) {
            errors_.Fail(trig.line, "\"" + name + "\" is not a trigger of this controller");
            bad = true;
          } else {
            t.triggers.push_back(index);
          }
        }
      } else if (key == "atEnd") {
        if (!errors_.Bool(value, t.atEnd)) bad = true;
      } else if (key == "fade") {
        if (!errors_.NonNegative(value, t.fade)) bad = true;
      } else {
        errors_.Fail(value.line, "unknown key \"" + key + "\" in a transition");
        bad = true;
      }
    }
    // Checked before the bad flag, so a missing end is reported even when another key has failed
    // too.
    if (!n.Member("from") || !n.Member("to")) {
      errors_.Fail(n.line, "a transition needs \"from\" and \"to\"");
      return;
    }
    if (bad) return;
    for (int source : sources) {
      // The any-state test must come first: that marker does not stand for an entry of states, and
      // the short circuit keeps it from being used as an index.
      if (t.atEnd && (source == AnimatorTransition::kAnyState || out_.states[size_t(source)].loop)) {
        errors_.Fail(n.line, source == AnimatorTransition::kAnyState
                                 ? "an exit at the end cannot come from any state"
                                 : "state \"" + out_.states[size_t(source)].name + "\" loops, so it never ends");
        // Copies for earlier sources may already be in the lists; the recorded error makes Read
        // fail, so they are never used.
        return;
      }
      if (!t.atEnd && t.bools.empty() && t.triggers.empty()) {
        errors_.Fail(n.line, "a transition needs a condition (\"when\", \"triggers\" or \"atEnd\")");
        return;
      }
      // Each source needs its own copy, because t is the pattern for those still to come.
      AnimatorTransition copy = t;
      copy.from = source;
      (source == AnimatorTransition::kAnyState ? any : fromState).push_back(std::move(copy));
    }
  }

  DataErrors errors_;
  // Held by reference, so the definition must outlive the reader.
  ControllerDefinition& out_;
};

}  // namespace

// Also called while the list is still being filled, when it sees just the states read so far.
int ControllerDefinition::FindState(std::string_view stateName) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName) return int(i);
  return -1;
}

int ControllerDefinition::FindBool(std::string_view parameter) const { return IndexOf(bools, parameter); }

int ControllerDefinition::FindTrigger(std::string_view parameter) const { return IndexOf(triggers, parameter); }

// Reads into a fresh definition, so a refused file leaves out as it was. The name is carried over
// from out because the file has no key for it.
bool ReadControllerDefinition(const DataNode& file, const std::string& fileName, ControllerDefinition& out,
                              std::string& error) {
  ControllerDefinition read;
  read.name = out.name;
  ControllerReader reader(fileName, read);
  if (!reader.Read(file)) {
    error = reader.Errors();
    return false;
  }
  out = std::move(read);
  return true;
}

// The name is the file name without folder or extension, "x/door.json" giving "door". It has to be
// set before the call below, which takes it from its out argument.
bool LoadControllerDefinition(const std::string& path, ControllerDefinition& out, std::string& error) {
  DataNode file;
  if (!ReadDataFile(path, file, error)) return false;
  ControllerDefinition read;
  read.name = std::filesystem::path(path).stem().string();
  if (!ReadControllerDefinition(file, path, read, error)) return false;
  out = std::move(read);
  return true;
}

}  // namespace shackle

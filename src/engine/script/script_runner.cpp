/*
 * Turns script text into a list of bound steps, then plays them between frames. The three load
 * calls each reset the run, fetch size-checked text and pass it to Check(), which binds every line
 * through the command table. BeforeFrame() then executes steps until one leaves frames owed, the
 * script ends or a step fails. Actions share one ScriptRun, through which they ask for frames or a
 * quit. Since lines are bound at load time, a command has to be in the table before the script
 * that uses it is loaded.
 */
#include "engine/script/script_runner.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>
#include <utility>

#include "engine/script/script_source.h"
#include "engine/script/script_words.h"

namespace qr {

namespace {

// A command's usage lines, indented as Usage() lists them.
std::string Indented(const std::string& usage) {
    std::string text;
    std::size_t from = 0;
    // With <=, an empty usage still gives one indented line. For "a\nb" (size 3), from goes 0, 2,
    // 4 and the loop stops after two lines.
    while (from <= usage.size()) {
        const std::size_t end = std::min(usage.find('\n', from), usage.size());
        text += "  ";
        text.append(usage, from, end - from);
        text += '\n';
        from = end + 1;
    }
    return text;
}

// An added command binds the words after its name; its handler sees them when the line runs.
ScriptParser AddedCommandParser(const std::string& name, ScriptCommand handler) {
    return [name, handler = std::move(handler)](const ScriptLine& line) {
        // Skipping the first word is valid because Bind() has already looked it up as the command
        // name.
        std::vector<std::string> args(line.words.begin() + 1, line.words.end());
        return BoundLine::Run([name, handler, args = std::move(args)](ScriptRun&) {
            CommandResult result = handler(args);
            if (!result.ok && result.error.empty()) {
                result.error = name + " failed";
            }
            return result;
        });
    };
}

}  // namespace

std::ostream& ScriptRun::out() const { return hooks.out != nullptr ? *hooks.out : std::cout; }
std::ostream& ScriptRun::err() const { return hooks.err != nullptr ? *hooks.err : std::cerr; }

ScriptRunner::ScriptRunner(ScriptHooks hooks) : run_{std::move(hooks)} {
    if (run_.hooks.engine == nullptr) {
        throw std::invalid_argument("a script needs an engine to run in");
    }
    for (const ScriptCommandSpec& command : script::BuiltinCommands()) {
        Register(command);
    }
    // Table indexes below this count are built-ins; AddCommand() and Usage() tell the two kinds
    // apart by it, so it is taken before anything else can register.
    builtinCount_ = commands_.size();
}

void ScriptRunner::Register(ScriptCommandSpec command) {
    // The size before push_back is the index the command will get, and the name has to be read
    // before the command is moved away.
    byName_.emplace(command.name, commands_.size());
    commands_.push_back(std::move(command));
}

void ScriptRunner::AddCommand(const std::string& name, std::string usage, ScriptCommand handler) {
    const auto known = byName_.find(name);
    if (known != byName_.end() && known->second < builtinCount_) {
        throw std::invalid_argument("script command \"" + name + "\" is built in");
    }
    if (!handler) {
        throw std::invalid_argument("script command \"" + name + "\" has no handler");
    }
    if (name.empty() || known != byName_.end()) {
        throw std::invalid_argument("script command \"" + name + "\" is already there");
    }
    Register(ScriptCommandSpec{name, std::move(usage), AddedCommandParser(name, std::move(handler))});
}

std::string ScriptRunner::BuiltinUsage() {
    std::string usage;
    for (const ScriptCommandSpec& command : script::BuiltinCommands()) {
        usage += Indented(command.usage);
    }
    return usage;
}

std::string ScriptRunner::Usage() const {
    std::string usage = BuiltinUsage();
    for (const auto& [name, index] : byName_) {  // the added ones by name
        if (index >= builtinCount_) {
            usage += Indented(commands_[index].usage);
        }
    }
    return usage;
}

void ScriptRunner::Fail(int line, std::string_view text, const std::string& message) {
    run_.err() << "script:" << line << ": " << message << " (in " << script::Quoted(text) << ")" << std::endl;
    state_ = ScriptState::Failed;
}

void ScriptRunner::Refuse(const std::string& message) {
    run_.err() << "script: " << message << std::endl;
    state_ = ScriptState::Failed;
}

// Forgets the previous script but keeps the hooks and the command table. With no frames owed, the
// first BeforeFrame() goes straight to the first step.
void ScriptRunner::Reset() {
    steps_.clear();
    next_ = 0;
    run_.framesOwed = 0;
    run_.quit = false;
    state_ = ScriptState::RunFrame;
}

bool ScriptRunner::LoadFile(const std::string& path) {
    Reset();
    std::string text;
    if (const std::string error = script::ReadScriptFile(path, text); !error.empty()) {
        Refuse(error);
        return false;
    }
    return Check(text);
}

bool ScriptRunner::Load(std::istream& in) {
    Reset();
    std::string text;
    if (const std::string error = script::ReadScript(in, text); !error.empty()) {
        Refuse(error);
        return false;
    }
    return Check(text);
}

bool ScriptRunner::LoadText(std::string_view text) {
    Reset();
    if (const std::string error = script::CheckScriptSize(text); !error.empty()) {
        Refuse(error);
        return false;
    }
    return Check(text);
}

bool ScriptRunner::Check(std::string_view text) {
    int number = 0;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        std::string_view line = text.substr(from, end - from);
        from = end + 1;
        // Blank and comment lines count too, so a reported number matches the line in the script.
        ++number;
        // Measured before the comment is cut off, so a long comment counts: 4096 bytes pass, 4097
        // fail.
        if (line.size() > script::kLongestLineBytes) {
            Fail(number, script::CutAt(script::Trim(line), script::kQuotedLineBytes),
                 "line is longer than " + std::to_string(script::kLongestLineBytes) + " bytes");
            return false;
        }
        // The first '#' cuts the line even inside a word or argument; there is no escape for it.
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        line = script::Trim(line);
        if (line.empty()) {
            continue;
        }
        BoundLine bound = Bind(line);
        // Turning away an empty action here lets BeforeFrame() call each step without testing it.
        if (!bound.error.empty() || !bound.action) {
            Fail(number, line, bound.error.empty() ? "cannot be run" : bound.error);
            return false;
        }
        // The step copies its text because the view points into a buffer that the load calls drop
        // on return.
        steps_.push_back(Step{number, std::string(line), std::move(bound.action)});
    }
    return true;
}

BoundLine ScriptRunner::Bind(std::string_view text) const {
    // Check() passes only trimmed, non-empty lines, so there is at least one word for front().
    ScriptLine line{text, script::SplitWords(text)};
    const auto command = byName_.find(line.words.front());
    if (command == byName_.end()) {
        return BoundLine::Error("unknown command " + script::Quoted(line.words.front()));
    }
    return commands_[command->second].parse(line);
}

// If a step sets framesOwed to 3, this call drops it to 2 and answers RunFrame; the next two calls
// skip the loop and bring it to 0, and the fourth takes up the next step.
ScriptState ScriptRunner::BeforeFrame() {
    while (state_ == ScriptState::RunFrame && run_.framesOwed <= 0) {
        // Reached only once all owed frames are paid, so frames asked for by the last step still
        // run before Finished.
        if (next_ >= steps_.size()) {
            state_ = ScriptState::Finished;
            break;
        }
        const Step& step = steps_[next_++];
        // Failure is tested before quit, so an action that does both ends as Failed.
        if (const CommandResult result = step.action(run_); !result.ok) {
            Fail(step.line, step.text, result.error);
        } else if (run_.quit) {
            state_ = ScriptState::Finished;
        }
    }
    if (state_ == ScriptState::RunFrame) {
        --run_.framesOwed;
    }
    return state_;
}

}  // namespace qr

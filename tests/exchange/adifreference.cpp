// One pass over the bytes with a state for each part of the grammar:
//   file      = [header] {record}
//   header    = text that does not begin with "<", then fields, then <EOH>
//   record    = {field} <EOR>
//   field     = "<" name ":" length [":" type] ">" value   (value = exactly `length` bytes)
//   name      = printable ASCII but , : < > { }, no blank at either end; type = one letter
// Nothing in a value is a tag. Blanks and line ends between fields mean nothing; other text there is
// noted as a fault, as is anything else the grammar does not allow.
#include "tests/exchange/adifreference.h"

#include <algorithm>
#include <cctype>

namespace {

enum class EState { Between, Name, Length, Type, Value };

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

class TMachine {
public:
    TAdifDocument Doc;

    void Run(std::string_view bytes) {
        // A byte order mark is no header text.
        const size_t start = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
        InHeader = bytes.size() > start && bytes[start] != '<';
        for (At = start; At < bytes.size(); ++At)
            Step(bytes[At], At + 1);
        if (State != EState::Between) Fault("the file ends inside a tag or value");
        if (InHeader) Fault("no <EOH> after the header");
        if (!Fields.empty()) Fault("the last record has no <EOR>");
    }

private:
    void Fault(std::string what) { Doc.Faults.push_back({At, std::move(what)}); }

    void Step(char c, size_t after) {
        switch (State) {
        case EState::Between:
            if (c == '<') {
                State = EState::Name;
                Name.clear();
            } else if (!InHeader && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
                Fault(std::string("text between fields: ") + c);
            }
            return;
        case EState::Name:
            if (c == ':') {
                State = EState::Length;
                Digits.clear();
                Type.clear();
            } else if (c == '>') {
                EndTag(after);
            } else if (c == '<') {
                Fault("a tag that does not close: <" + Name);
                Name.clear();
            } else {
                Name += c;
            }
            return;
        case EState::Length:
            if (c >= '0' && c <= '9') {
                Digits += c;
            } else if (c == ':') {
                State = EState::Type;
            } else if (c == '>') {
                StartValue();
            } else {
                Fault("a length that is no number: <" + Name + ":" + Digits + c);
                State = EState::Between;
            }
            return;
        case EState::Type:
            if (c == '>') {
                if (Type.size() != 1 || !std::isalpha(static_cast<unsigned char>(Type[0])))
                    Fault("a type that is no letter: " + Type);
                StartValue();
            } else {
                Type += c;
            }
            return;
        case EState::Value:
            Value += c;
            if (--Left == 0) EndField();
            return;
        }
    }

    // A tag without length is an end mark or outside the format.
    void EndTag(size_t after) {
        State = EState::Between;
        const std::string mark = Upper(Name);
        if (mark == "EOH") {
            if (!InHeader) Fault("<EOH> where no header is");
            InHeader = false;
            Fields.clear(); // what the header holds is no record
        } else if (mark == "EOR") {
            if (InHeader) Fault("<EOR> in the header");
            Doc.Records.push_back(std::move(Fields));
            Doc.RecordEnds.push_back(after);
            Fields.clear();
        } else {
            Fault("a tag without length: <" + Name + ">");
        }
    }

    void StartValue() {
        Value.clear();
        if (Digits.empty() || Digits.size() > 9) {
            Fault("a length that is no number: <" + Name + ":" + Digits + ">");
            State = EState::Between;
            return;
        }
        Left = std::stoul(Digits);
        State = EState::Value;
        if (Left == 0) EndField();
    }

    void EndField() {
        State = EState::Between;
        const bool spaced = !Name.empty() && (Name.front() == ' ' || Name.back() == ' ');
        const bool printable =
            std::all_of(Name.begin(), Name.end(), [](char c) { return c >= ' ' && c <= '~'; });
        if (Name.empty() || spaced || !printable || Name.find_first_of(",{}") != std::string::npos)
            Fault("a name the format does not allow: \"" + Name + "\"");
        if (InHeader) return;
        const std::string name = Upper(Name);
        if (std::any_of(Fields.begin(), Fields.end(), [&](const TAdifField& f) { return f.Name == name; }))
            Fault("a name twice in one record: " + name);
        Fields.push_back({name, std::move(Value)});
    }

    EState State = EState::Between;
    size_t At = 0; // the byte looked at
    bool InHeader = false;
    std::string Name;
    std::string Digits;
    std::string Type;
    std::string Value;
    unsigned long Left = 0;
    std::vector<TAdifField> Fields;
};

} // namespace

TAdifDocument ParseAdifByTheFormat(std::string_view bytes) {
    TMachine machine;
    machine.Run(bytes);
    return std::move(machine.Doc);
}

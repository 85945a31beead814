// A small JSON reader for the map sources: the whole text into a tree of values. Numbers are kept
// as doubles, strings as UTF-8. No writer; nothing beyond RFC 8259.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct TJsonValue {
    enum class TKind { Null, Bool, Number, String, Array, Object };
    TKind Kind = TKind::Null;
    bool Bool = false;
    double Number = 0;
    std::string Text;
    std::vector<TJsonValue> Items;
    std::vector<std::pair<std::string, TJsonValue>> Members;

    bool IsNumber() const { return Kind == TKind::Number; }
    bool IsString() const { return Kind == TKind::String; }
    bool IsArray() const { return Kind == TKind::Array; }
    bool IsObject() const { return Kind == TKind::Object; }
    // The member of that name, nullptr when there is none or this is no object.
    const TJsonValue* Find(std::string_view name) const;
};

// Parses text; false and a message with the byte offset when it is not well-formed JSON.
bool ParseJson(std::string_view text, TJsonValue& result, std::string& error);

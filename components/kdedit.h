// The typed edit field: an edit that exchanges its text with a program variable of its DataType,
// numbers formatted through the picture mask. Program code reads and writes it only through
// SetValue and GetValue.
//
// SetValue and GetValue come in one overload per kind of variable. The DataType decides how the text
// is written and read: a number given for one number type is converted to it (an integer type takes
// the value rounded), a text or character for dtString or dtChar likewise; a number for a text type
// or a text for a number type writes nothing and reads an empty text or 0. The 6-byte real of dtReal
// is exchanged as a double; records convert it where they store it.
#pragma once

#include "platform/vcl/controls.h"

#include <cstdint>
#include <string>

enum kdeditdatatype : uint8_t {
    dtString,
    dtInteger,
    dtWord,
    dtByte,
    dtChar,
    dtLongint,
    dtReal,
    dtSingle,
    dtDouble,
    dtExtended,
};

class TkdEdit : public TEdit {
public:
    explicit TkdEdit(TWinControl* parent);

    kdeditdatatype DataType() const { return FDataType; }
    void SetDataType(kdeditdatatype dataType) { FDataType = dataType; }
    const std::string& PictureMask() const { return FPictureMask; }
    // Stored with every '9' as '#'.
    void SetPictureMask(const std::string& mask);

    void SetValue(const std::string& value);
    void SetValue(char value);
    void SetValue(int32_t value);
    void SetValue(uint16_t value);
    void SetValue(uint8_t value);
    void SetValue(float value);
    void SetValue(double value);
    void SetValue(long double value);

    void GetValue(std::string& value);
    void GetValue(char& value);
    void GetValue(int32_t& value);
    void GetValue(uint16_t& value);
    void GetValue(uint8_t& value);
    void GetValue(float& value);
    void GetValue(double& value);
    void GetValue(long double& value);

    // The owner window sets it from SlashedZeroOption: dtString texts show '0' as character 216.
    bool SlashedZero = false;
    // The last value written or read of dtExtended and dtDouble; writing it again changes nothing.
    long double LastExtended = 0;
    double LastDouble = 0;
    bool ValueWritten = false;

private:
    bool IsText() const { return FDataType == dtString || FDataType == dtChar; }
    bool IsInteger() const;
    void WriteText(const std::string& value);
    void WriteInteger(int64_t value);
    void WriteReal(long double value);
    std::string ReadText() const;
    int64_t ReadInteger() const;
    long double ReadReal();

    kdeditdatatype FDataType = dtString;
    std::string FPictureMask;
};

// The value through a picture mask, exactly as FormatRealPicture gives it.
std::string FormatRealByMask(const std::string& mask, long double value);
// A number that may use ',' as decimal separator ("-3,5" is -3.5, ",5" is 0.5); code 0 when valid,
// else the value is 0.
void ValRealComma(const std::string& text, double& value, int& code);

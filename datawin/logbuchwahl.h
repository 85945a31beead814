// The two logbook choices: TLogbuchwahl makes another logbook the current one, TLogbuchwahl2 picks
// the logbook from which QSOs are copied into the current one. Each entry keeps its project's
// number, so that projects of equal names and files are told apart.
#pragma once

#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"

#include <cstdint>
#include <vector>

// Help for a topic number; installed by the program. While it is missing help shows nothing.
extern void (*ShowHelpTopicHook)(int32_t topic);

class TLogbuchwahl : public TForm {
public:
    TLogbuchwahl();
    ~TLogbuchwahl() override;
    // The window while one exists, for those who drive it from outside.
    static TLogbuchwahl* Active;

    // The caption area; the classic layout hides it with the band inside.
    TPanel panelCaptions{this};
    TPanel panelCaption1{&panelCaptions};
    TLabel lCaption1{&panelCaption1};
    TLabel lCaption2{&panelCaption1};
    TPanel panelAllgemein{this};
    TLabel lSortierung{&panelAllgemein};
    TSpeedButton btnnummer{&panelAllgemein};
    TSpeedButton btnName{&panelAllgemein};
    TListBox ListBox1{&panelAllgemein};
    TPanel panelButtons{this};
    TButton btnok{&panelButtons};
    TButton BitBtn3{&panelButtons};
    TButton btnHilfe{&panelButtons};

    // 1 by number, 2 by name.
    uint8_t Sort = 1;
    std::vector<int32_t> Numbers;

    void FormCreate(TObject* Sender);
    void btnnummerClick(TObject* Sender);
    void btnNameClick(TObject* Sender);
    void ListBox1DblClick(TObject* Sender);
    void btnokClick(TObject* Sender);
    void btnHilfeClick(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);

private:
    void FillList();
};

class TLogbuchwahl2 : public TForm {
public:
    TLogbuchwahl2();

    TLabel Label1{this};
    TComboBox ComboBox1{this};
    TButton BitBtn1{this};
    TButton BitBtn2{this};

    // The chosen logbook's number, -1 until one is chosen.
    int32_t Result = -1;
    std::vector<int32_t> Numbers;

    void FormCreate(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
};

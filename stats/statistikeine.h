// The entity statistics table: for one entity of one category, bands against mode classes, each cell
// telling whether the entity was worked or confirmed there.
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "stats/stattable.h"

#include <string>

// The QSO field the QSO list of an entity of the category is sorted and limited by; 0 for none.
int StatCategoryQsoField(TStatCategory mask);
// The sort-list position of a field among the logbook's keyed list columns with a heading.
int QsoListSortPositionOfField(int field);
// "Alle Log-Einträge mit " + entity: the QSOs of the current logbook whose key of the category's
// field begins with the entity.
void ShowEntityQsoList(TForm* owner, TStatCategory mask, const std::string& entity);

class TStatistikEine : public TForm {
public:
    // On the statistics record in the file's buffer: its category, entity and DXCC prefix.
    TStatistikEine(uint8_t kind, TStatCategory mask, const std::string& entity, const std::string& dxccPrefix,
                   bool listButton);
    ~TStatistikEine() override;

    TPaintBox pbTabelle{this};
    TLabel lErklaerung1{this};
    TLabel lErklaerung2{this};
    TPanel pGearbeitet{this};
    TLabel lGearbeitet{this};
    TPanel pBestaetigt{this};
    TLabel lBestaetigt{this};
    TButton btnEnde{this};
    TButton btnSetup{this};
    TButton btnHilfe{this};
    TButton btnListe{this};
    TButton btnLogliste{this};

    const TStatTableCells& Cells() const { return FCells; }
    const std::string& Entity() const { return FEntity; }
    const std::string& DxccPrefix() const { return FDxccPrefix; }

    void FormCreate(TObject* Sender);
    void FormResize(TObject* Sender);
    void btnEndeClick(TObject* Sender);
    void btnListeClick(TObject* Sender);
    void btnSetupClick(TObject* Sender);
    void btnHilfeClick(TObject* Sender);
    void btnLoglisteClick(TObject* Sender);
    void LayoutTable();
    void PaintTable();

private:
    uint8_t FKind;
    TStatCategory FMask;
    std::string FEntity, FDxccPrefix;
    TStatTableCells FCells{};
};

// From the entry window, the cluster, the main window and LogCheck (see statlist.h for the hook).
void ShowEntityStatistics(uint8_t kind, TStatCategory mask, bool fullMode, bool noCheck);

// The windows of the archives: "Spot - Archiv" (QVDXCI), "WWV - Archiv" (QVWWVCI), their search
// dialogs, the search dialog of the cluster window's own list (QVCI) and the statistics table
// settings. Their logic is in clusterarchiv.h.
#pragma once

#include "cluster/clusterarchiv.h"
#include "components/kdbrow.h"
#include "components/kdedit.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls2.h"

#include <array>
#include <memory>
#include <string>

constexpr int ClusterArchiveHelpTopic = 500100001;
constexpr int StatTabClusterHelpTopic = 300100005;

// The entity statistics of a DXCC prefix and the DXCC award browser over a window; nullptr until
// the statistics windows are there.
extern void (*ClusterEntityStatisticsHook)(const std::string& dxccPrefix);
extern void (*ClusterDxccAwardHook)(TForm& owner);

// The two archive windows differ only in their file and columns.
class TClusterArchivBrow : public TForm {
public:
    TClusterArchivBrow(TForm* owner, bool wwv);
    ~TClusterArchivBrow() override;

    TkdBrow Brow{this};
    TPanel panelUnten{this};
    TButton btnLoeschen{&panelUnten};
    TButton btnSuchen{&panelUnten};
    TButton btnDruck{&panelUnten};
    TButton BitBtn1{&panelUnten}; // "DXCC-Statistik", spot archive only
    TButton BitBtn2{&panelUnten}; // "DXCC-Award", spot archive only
    TButton btnEnde{&panelUnten};
    TButton btnHilfe{&panelUnten};

    bool Wwv;
    bool Printing = false;
    bool Opened = false;

    void FormCreate(TObject* Sender);
    void FormResize(TObject* Sender);
    void BrowBuildRow(RowRec& RR);
    void BrowSetHeaderFooter();
    void BrowInitSortList();
    int BrowSortList2Key(int index, std::string& lowKey, std::string& highKey);
    void BrowDrawCell(TObject* Sender, int ACol, int ARow, const TRect& Rect, TGridDrawState State);
    void btnLoeschenClick(TObject* Sender);
    void btnSuchenClick(TObject* Sender);
    void btnDruckClick(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    void BitBtn2Click(TObject* Sender);
    void btnHilfeClick(TObject* Sender);

    TDbFile* File() const;
    uint16_t SearchKey() const { return Wwv ? 2 : 5; }
    int SearchSortIndex() const { return Wwv ? 1 : 4; }
};

class TDXClusterBrow : public TClusterArchivBrow {
public:
    explicit TDXClusterBrow(TForm* owner) : TClusterArchivBrow(owner, false) {}
};
class TWWVClusterBrow : public TClusterArchivBrow {
public:
    explicit TWWVClusterBrow(TForm* owner) : TClusterArchivBrow(owner, true) {}
};

// The three search dialogs: 0 spot archive, 1 WWV archive, 2 the cluster window's lines.
class TClusterSuchBase : public TForm {
public:
    TClusterSuchBase(int kind, TkdBrow& brow);

    TLabel lAllgemein{this}, lDXCall{this}, lDXDE{this}, lDXCC{this}, lIOTA{this}, lDatum{this},
        lDatumBis{this}, lUTC{this}, lUTCbis{this};
    TkdEdit eAllgemein{this}, eDXCall{this}, eDXDE{this}, eDXCC{this}, eIOTA{this}, eDatumVon{this},
        eDatumBis{this}, eUTCvon{this}, eUTCbis{this};
    TLabel lSuche{this};
    TProgressBar progresssuche{this};
    TButton btnStart{this};
    TButton btnAbbruch{this};

    int Kind;
    TkdBrow& Owner;
    int32_t Marked = 0;

    void btnStartClick(TObject* Sender);
    TClusterSearchCriteria Criteria();
};

class TDXClusterSuchEingabe : public TClusterSuchBase {
public:
    explicit TDXClusterSuchEingabe(TkdBrow& brow) : TClusterSuchBase(0, brow) {}
};
class TWWVClusterSuchEingabe : public TClusterSuchBase {
public:
    explicit TWWVClusterSuchEingabe(TkdBrow& brow) : TClusterSuchBase(1, brow) {}
};
class TClusterSuchEingabe : public TClusterSuchBase {
public:
    explicit TClusterSuchEingabe(TkdBrow& brow) : TClusterSuchBase(2, brow) {}
};

class TSetupStatTabCluster : public TForm {
public:
    TSetupStatTabCluster();

    TGroupBox gBaender{this};
    TGroupBox gModi{this};
    TGroupBox gStatistikart{this};
    std::array<std::unique_ptr<TCheckBox>, StatTabClusterBoxCount> Boxes;
    TButton BitBtn5{this};
    TButton BitBtn4{this};
    TButton BitBtn3{this};

    TCheckBox* Box(const std::string& name) const;
    void FormCreate(TObject* Sender);
    void BitBtn5Click(TObject* Sender);
    void BitBtn3Click(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
};

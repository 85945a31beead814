#include "refdata/qslscans.h"

#include "datafiles/cataloglists.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opstring.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

constexpr uint16_t KeyPicture = 2, KeyTitle = 3;

std::string PictureKey(int32_t picture, int32_t chunk) {
    return LongToKey5(picture) + LongToKey5(chunk);
}

std::string TitleKey(const std::string& call) {
    return PadStr(UpperCaseDe(TrimBlanks(call)), 30) + LongToKey5(0);
}

// Stores the chunks of one side; false when an add failed.
bool StoreSide(TDbFile* file, const std::string& bytes, int32_t picture, int32_t otherSide, bool front,
               const std::string& title, const std::string& remark) {
    TQslScanRecord* r = QslScanBuffer(file);
    int32_t chunk = 0;
    for (size_t from = 0; from < bytes.size(); from += QslScanChunkSize, ++chunk) {
        const size_t count = std::min<size_t>(QslScanChunkSize, bytes.size() - from);
        file->ClearRecord();
        std::memcpy(r->Data, bytes.data() + from, count);
        r->ByteCount = static_cast<int32_t>(count);
        r->Chunk = static_cast<uint8_t>(chunk);
        r->PictureNumber = picture;
        r->OtherSide = otherSide;
        r->FrontMark = front ? 255 : 0;
        if (chunk == 0) {
            PutShortStr(r->Title, 50, title);
            PutShortStr(r->Remark, 255, remark);
        }
        file->SetVarRecLength(static_cast<uint16_t>(QslScanHeadLength + count));
        file->AddRecord();
        if (DbShellStatus != 0) return false;
    }
    return true;
}

bool ReadWholeFile(const std::string& name, std::string& bytes) {
    std::error_code error;
    if (name.empty() || !std::filesystem::is_regular_file(name, error)) return false;
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

} // namespace

TQslScanRecord* QslScanBuffer(TDbFile* file) {
    return file == nullptr ? nullptr : static_cast<TQslScanRecord*>(file->RecordBuffer());
}

int32_t StoreQslScanData(TDbFile* file, const std::string& front, const std::string& back,
                         const std::string& title, const std::string& remark) {
    if (file == nullptr || front.empty()) return 0;
    // A picture of more than 255 chunks would wrap the chunk byte.
    if (front.size() > 255u * QslScanChunkSize || back.size() > 255u * QslScanChunkSize) return 0;
    file->ReadLast(KeyPicture);
    const int32_t frontNumber = DbShellStatus == 0 ? QslScanBuffer(file)->PictureNumber + 1 : 1;
    const int32_t backNumber = frontNumber + 1;
    const bool withBack = !back.empty();
    if (!StoreSide(file, front, frontNumber, withBack ? backNumber : 0, true, title, remark)) return 0;
    if (withBack) StoreSide(file, back, backNumber, frontNumber, false, "", "");
    ReadQslPictureStart(file, frontNumber);
    return frontNumber;
}

int32_t StoreQslScans(const std::string& frontFile, const std::string& backFile, const std::string& title,
                      const std::string& remark) {
    std::string front, back;
    if (!ReadWholeFile(frontFile, front)) return 0;
    if (!backFile.empty()) ReadWholeFile(backFile, back);
    return StoreQslScanData(QslImageFile, front, back, title, remark);
}

std::string ReadQslPicture(TDbFile* file) {
    std::string bytes;
    TQslScanRecord* r = QslScanBuffer(file);
    if (r == nullptr) return bytes;
    const int32_t picture = r->PictureNumber;
    int expected = r->Chunk;
    while (true) {
        const int32_t stored = r->ByteCount; // a packed field: copied before use
        const int32_t count = std::clamp<int32_t>(stored, 0, QslScanChunkSize);
        bytes.append(reinterpret_cast<const char*>(r->Data), static_cast<size_t>(count));
        file->ReadNext(KeyPicture);
        if (DbShellStatus != 0 || r->PictureNumber != picture || r->Chunk != expected + 1) break;
        ++expected;
    }
    ReadQslPictureStart(file, picture);
    return bytes;
}

bool ReadQslPictureStart(TDbFile* file, int32_t pictureNumber) {
    if (file == nullptr) return false;
    file->ReadFind(KeyPicture, PictureKey(pictureNumber, 0));
    return DbShellStatus == 0;
}

bool FindQslPictureOfCall(TDbFile* file, const std::string& call) {
    if (file == nullptr || TrimBlanks(call).empty()) return false;
    file->ReadFind(KeyTitle, TitleKey(call));
    return DbShellStatus == 0;
}

bool QslPictureOfCallExists(const std::string& call) {
    bool found = false;
    if (OpenQslImageFile()) {
        found = FindQslPictureOfCall(QslImageFile, call);
        CloseQslImageFile();
    }
    if (!found && OpenFnQslImageFile()) {
        found = FindQslPictureOfCall(FnQslImageFile, call);
        CloseFnQslImageFile();
    }
    return found;
}

int DeleteQslScansOfCall(TDbFile* file, const std::string& call) {
    TQslScanRecord* r = QslScanBuffer(file);
    const std::string wanted = UpperCaseDe(TrimBlanks(call));
    if (r == nullptr || wanted.empty()) return 0;
    // The title key finds only first chunks: gather the pictures, then remove every chunk of each
    // and of the card's other side, so no untitled chunk stays behind.
    std::set<int32_t> pictures;
    file->ReadSearch(KeyTitle, TitleKey(call));
    while (DbShellStatus == 0 && UpperCaseDe(TrimBlanks(GetShortStr(r->Title, 50))) == wanted) {
        if (r->Chunk == 0) {
            pictures.insert(r->PictureNumber);
            if (r->OtherSide > 0) pictures.insert(r->OtherSide);
        }
        file->ReadNext(KeyTitle);
    }
    int deleted = 0;
    for (int32_t picture : pictures) {
        for (int chunk = 0; chunk < 256; ++chunk) {
            file->ReadFind(KeyPicture, PictureKey(picture, chunk));
            if (DbShellStatus != 0) break;
            file->DeleteRecord(DmStay);
            if (DbShellStatus == 0) ++deleted;
        }
    }
    return deleted;
}

bool QslStepFront(TDbFile* file, int32_t pictureNumber, bool forward) {
    TQslScanRecord* r = QslScanBuffer(file);
    if (r == nullptr) return false;
    if (forward) {
        int32_t next = pictureNumber + 1;
        while (true) {
            file->ReadSearch(KeyPicture, PictureKey(next, 0));
            if (DbShellStatus != 0) break;
            if (r->FrontMark != 0) return ReadQslPictureStart(file, r->PictureNumber);
            next = r->PictureNumber + 1;
        }
    } else {
        file->ReadFind(KeyPicture, PictureKey(pictureNumber, 0));
        if (DbShellStatus != 0) return false;
        while (true) {
            file->ReadPrev(KeyPicture);
            if (DbShellStatus != 0) break;
            if (r->FrontMark != 0) return ReadQslPictureStart(file, r->PictureNumber);
        }
    }
    ReadQslPictureStart(file, pictureNumber);
    return false;
}

TPictureFit FitQslPicture(int pictureWidth, int pictureHeight, int panelWidth, int panelHeight) {
    TPictureFit box;
    if (pictureWidth <= 0 || pictureHeight <= 0 || panelWidth <= 0 || panelHeight <= 0) return box;
    const double pw = pictureWidth, ph = pictureHeight;
    if (panelWidth == panelHeight) {
        if (pictureWidth > pictureHeight) {
            box.Width = panelWidth;
            box.Height = static_cast<int>(ph * panelWidth / pw);
        } else {
            box.Height = panelHeight;
            box.Width = static_cast<int>(pw * panelHeight / ph);
        }
    } else {
        const double x = pw / panelWidth, y = ph / panelHeight;
        if (x < 1 && y < 1) {
            box.Width = pictureWidth;
            box.Height = pictureHeight;
        } else if (x > y) {
            box.Width = panelWidth;
            box.Height = static_cast<int>(ph / x);
        } else {
            box.Height = panelHeight;
            box.Width = static_cast<int>(pw / y);
        }
    }
    box.Left = (panelWidth - box.Width) / 2;
    box.Top = (panelHeight - box.Height) / 2;
    return box;
}

/*
 * Passes the texts on through a replaceable function pointer, keeping window code out of here.
 */
#include "exchange/copyprogress.h"

std::unique_ptr<TCopyProgress> (*OpenCopyProgressHook)(const TCopyProgressTexts& texts) = nullptr;

std::unique_ptr<TCopyProgress> OpenCopyProgress(const TCopyProgressTexts& texts) {
    if (OpenCopyProgressHook == nullptr) return nullptr;
    return OpenCopyProgressHook(texts);
}

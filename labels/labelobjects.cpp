/*
 * Links the one-character stream tags to functions that create the matching drawing objects, so
 * that the layout loader can turn a tag it reads into an object on its container.
 */
#include "labels/labelobjects.h"

#include "labels/kdbild.h"
#include "labels/kdboxshapes.h"
#include "labels/kdhlinie.h"
#include "labels/kdlabel.h"
#include "labels/kdplatzhalter.h"
#include "labels/kdpolylinie.h"
#include "labels/kdrect.h"
#include "labels/kdrotlab.h"
#include "labels/kdsymbol.h"
#include "labels/labellayout.h"

namespace {

// The loader keeps plain function pointers, so the template yields an ordinary function for a
// class; it fits classes whose constructor needs just the container.
template <class T> std::unique_ptr<TLabelObject> MakeObject(TLabelContainer* owner) {
    return std::make_unique<T>(owner);
}

} // namespace

void RegisterDrawingObjectClasses() {
    RegisterLabelObjectClass('R', MakeObject<TkdRect>);
    RegisterLabelObjectClass('C', MakeObject<TkdCircle>);
    RegisterLabelObjectClass('L', MakeObject<TKdLinie>);
    RegisterLabelObjectClass('Z', MakeObject<TkdKKreuz>);
    RegisterLabelObjectClass('S', MakeObject<TKdSpule>);
    RegisterLabelObjectClass('P', MakeObject<TKdPolyLinie>);
    RegisterLabelObjectClass('T', MakeObject<TKdLabel>);
    RegisterLabelObjectClass('O', MakeObject<TKdRotLab>);
    RegisterLabelObjectClass('H', MakeObject<TKdPlatzhalter>);
    RegisterLabelObjectClass('I', MakeObject<TKdImage>);
    RegisterLabelObjectClass('Y', MakeObject<TKdSymbol>);
    // This constructor takes a second argument, which MakeObject cannot pass. The lambda captures
    // nothing and therefore still converts to the factory's function pointer type.
    RegisterLabelObjectClass('E', [](TLabelContainer* owner) -> std::unique_ptr<TLabelObject> {
        return std::make_unique<TKdHilfsLinie>(owner, 255);
    });
}

// Reference counting for the toolkit's shared objects (bitmaps, fonts, views):
// the count is 1 after construction, remember() adds a holder, forget() drops
// one and deletes the object when none is left.
#pragma once

class CBaseObject {
public:
    CBaseObject() = default;
    CBaseObject(const CBaseObject&) : CBaseObject() {}
    CBaseObject& operator=(const CBaseObject&) { return *this; }
    virtual ~CBaseObject() = default;

    void remember() { ++nbReference; }
    void forget()
    {
        if (--nbReference <= 0)
            delete this;
    }
    long getNbReference() const { return nbReference; }

private:
    long nbReference = 1;
};

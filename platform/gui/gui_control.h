// Controls: views with a value (a float, normally 0..1 between the minimum and
// the maximum), a tag (the editor's parameter index), a listener that hears
// each change the user makes, and an edit bracket (beginEdit/endEdit through
// the frame) around each mouse gesture.
//
// The dirty test also compares the value with the old value, which draw sets
// to the value it drew (setDirty(false)); a value set from outside is
// therefore redrawn on the frame's next idle pass.
#pragma once

#include "gui_view.h"

class CControl;

class CControlListener {
public:
    virtual ~CControlListener() = default;
    virtual void valueChanged(CControl* control) = 0;
    // Asked before a press with a modifier key reaches the control; non-zero
    // takes the press away from the control.
    virtual long controlModifierClicked(CControl* /*control*/, long /*button*/) { return 0; }
};

class CControl : public CView {
public:
    CControl(const CRect& size, CControlListener* listener = nullptr, long tag = 0, CBitmap* background = nullptr);
    CControl(const CControl& other);
    ~CControl() override = default;

    // A value that is not a number becomes the minimum.
    virtual void setValue(float value);
    virtual float getValue() const { return value; }
    virtual void setMin(float minimum) { vmin = minimum; }
    virtual float getMin() const { return vmin; }
    virtual void setMax(float maximum) { vmax = maximum; }
    virtual float getMax() const { return vmax; }
    virtual void setDefaultValue(float defaultValue) { this->defaultValue = defaultValue; }
    virtual float getDefaultValue() const { return defaultValue; }
    virtual void setOldValue(float oldValue) { this->oldValue = oldValue; }
    virtual float getOldValue() const { return oldValue; }
    virtual void setWheelInc(float increment) { wheelInc = increment; }
    virtual float getWheelInc() const { return wheelInc; }
    // Limits the value to minimum..maximum.
    virtual void bounceValue();

    virtual void setTag(long tag) { this->tag = tag; }
    long getTag() const { return tag; }
    virtual void setListener(CControlListener* listener) { this->listener = listener; }
    CControlListener* getListener() const { return listener; }

    // Tell the frame (and through it the host) that a gesture starts or ends.
    virtual void beginEdit();
    virtual void endEdit();
    bool isEditing() const { return editing; }

    // A left press with only the command flag sets the default value and
    // reports it; true when it did.
    virtual bool checkDefaultValue(const long& buttons);

    void setDirty(const bool dirty = true) override;
    bool isDirty() const override;
    bool isTypeOf(const char* name) const override;

protected:
    // Reports the value to the listener when it differs from before.
    void reportChangeFrom(float previous);

    CControlListener* listener = nullptr;
    long tag = 0;
    float value = 0.0f;
    float oldValue = 1.0f;
    float defaultValue = 0.5f;
    float vmin = 0.0f;
    float vmax = 1.0f;
    float wheelInc = 0.1f;
    bool editing = false;
};

// The skinned entry fields: the edit field (its own edit menu, the start of
// its text shown again when it loses the focus) and the password field.
#pragma once

#include "ui/controles/OLbsUtils.h"
#include "ui/style/OLSkinnable.h"

#include <QLineEdit>
#include <QPointer>

class QMenu;

class TOLbsSkinEdit : public QLineEdit, public TOLSkinnableControle {
public:
    explicit TOLbsSkinEdit(QWidget* parent = nullptr);

    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool v) { setReadOnly(v); }
    int MaxLength() const { return maxLength(); }
    void SetMaxLength(int v) { setMaxLength(v); }

    // A menu of the screen's own, shown in place of the edit menu.
    QPointer<QMenu> PopupMenu;

    // What the edit menu would find now.
    TEtatEdition EtatEdition() const;
    // Builds the edit menu afresh (the previous one is freed) and returns it
    // (owned by the field).
    QMenu* MenuParDefaut();

protected:
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QPointer<QMenu> menuParDefaut_;
};

class TOLbsSkinPasswordEdit : public QLineEdit, public TOLSkinnableControle {
public:
    explicit TOLbsSkinPasswordEdit(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;
};

// TEcranLicence: the identification form of the connection. While the
// client state waits in 24 it shows the planning the program is connected
// to and takes the login the program sends to the data server. A rounded
// skinned form, its title band with the close button only. It is not
// modal: the state driver shows and hides it; while it is visible the main
// window is disabled.
//
// Main thread only.
#pragma once

#include "ui/dialogues/OLSkinFormArrondie.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class TFicheNetClient;
class TOLbsSkinButton;
class TOLSkinPanelArrondi;
class TSessionClient;

class TEcranLicence : public TOLSkinFormArrondie {
    Q_OBJECT
public:
    // `netClient` may be null (tests): no planning then, no host.
    TEcranLicence(TSessionClient& session, TFicheNetClient* netClient, QWidget* parent = nullptr);

    // 0: the cancel button reads "Annuler"; 1: "Changer de planning"; any
    // other value changes nothing.
    void SetCaptionBtnAnnuler(std::uint8_t genre);

    void BtnValiderClick();
    void BtnAnnulerClick();
    // Shows the form in front, active, the keyboard in the code field
    // (also when it was shown already). While another window of the
    // program is modal or a menu is open (an alert saying why the login is
    // asked again, the about box, a message), the form waits for it to
    // close: shown then, it would disable the main window those windows
    // belong to, be blocked by them and cover what they say. Hiding the
    // form gives the wait up.
    void Montrer();
    // After the data server refused the login: the form is enabled again,
    // the code kept, the refused password gone and the keyboard in the
    // password field.
    void ReprendreApresRefus();

    // The main window disabled while the form shows (may be empty).
    std::function<void(bool active)> ActiverFenetrePrincipale;
    // The planning number of the host answer (tests set it without a data client).
    std::function<std::int32_t()> NumeroPlanning;

    std::string CodeSaisi;      // at most 3 characters
    std::string MotDePasseSaisi;

    TOLSkinPanelArrondi* PanelFondInfoPlanning;
    QLabel* LabelTitrePlanning;
    QLabel* LabelNomPlanning;
    QLabel* LabelUtilisateur;
    QLabel* LabelMotDePasse;
    QLineEdit* EditLogin;
    QLineEdit* EditMotDePasse;
    TOLbsSkinButton* BtnValider;
    TOLbsSkinButton* BtnAnnuler;

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* objet, QEvent* e) override;

private:
    // The window the form waited for has gone: the form is shown, or waits
    // for the next one.
    void apresFenetreAttendue();
    void oublierFenetreAttendue();

    TSessionClient& session_;
    TFicheNetClient* netClient_;
    bool fermeture_ = false;
    bool montrerEnAttente_ = false;
    QPointer<QWidget> fenetreAttendue_; // the window the form waits for
    QMetaObject::Connection finFenetreAttendue_;
};

// The planning label: the server profile's name, or "???" when no loaded
// profile has that number, then " - " and the host name.
std::string TexteNomPlanning(std::int32_t numeroPlanning, const std::string& nomHote);

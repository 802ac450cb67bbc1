// TFicheParametresClient: the frame in which the user edits the data
// server's address and TCP port and starts or restarts the connection. It
// is the display "LISTE" of the main window's tab "PRM_CNX", shown while
// the program is not connected. It holds no data of its own: its fields
// show and change the data-client module's settings. A skinned frame: a
// title band, the rounded search panel with the state, the endless gauge
// and the connection button, the skinned radio button and group box.
//
// Main thread only.
#pragma once

#include "shell/fenetres/FrameActualisable.h"
#include "ui/controles/OLFrame.h"

#include <functional>
#include <string>

class QLabel;
class TFicheNetClient;
class TOLbsSkinButton;
class TOLbsSkinEdit;
class TOLGaugeInfinie;
class TOLSkinGroupBox;
class TOLSkinPanelArrondi;
class TOLSkinPanelTitre;
class TOLSkinRadioButton;
class TSessionClient;

class TFicheParametresClient : public TOLSkinFrame, public IFrameActualisable {
    Q_OBJECT
public:
    // Both must outlive the frame; `texteEtat` gives the main window's
    // state text.
    TFicheParametresClient(TSessionClient& session, TFicheNetClient& netClient, std::function<std::string()> texteEtat,
                           QWidget* parent = nullptr);
    ~TFicheParametresClient() override;

    void Actualiser() override;

    void RBConnexionAuServeurClick();
    void PanelSaisieAdresseIPServeurClick();
    void PanelSaisiePortClick();
    void BtnConnecterClick();

    TOLSkinPanelTitre* PanelTitreListe;
    TOLSkinPanelArrondi* PanelRecherche;
    QLabel* LabelTitre;
    TOLGaugeInfinie* JaugeRecherche;
    QLabel* LabelCommentaire;
    TOLbsSkinButton* BtnConnecter;
    TOLSkinRadioButton* RBConnexionAuServeur;
    TOLSkinGroupBox* GBConnexionServeur;
    QLabel* LabelSaisirParametresServeur;
    QLabel* LabelAdresseIpServeur;
    QLabel* LabelPortTcpServeur;
    QLabel* LabelSeparation2;
    // Read-only fields: a click opens their in-place entry.
    TOLbsSkinEdit* PanelSaisieAdresseIpServeur;
    TOLbsSkinEdit* PanelSaisiePortTcpServeur;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* objet, QEvent* e) override;

private:
    TSessionClient& session_;
    TFicheNetClient& netClient_;
    std::function<std::string()> texteEtat_;
};

// The server address as stored from what was typed: with its blanks
// removed, an IPv4 address in its dotted decimal form; any other text (a
// host name) as typed.
std::string AdresseServeurSaisie(const std::string& texte);

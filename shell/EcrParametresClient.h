// TFicheParametresClient: the frame in which the user edits the data
// server's address and TCP port and starts or restarts the connection. It
// is the display "LISTE" of the main window's tab "PRM_CNX", shown while
// the program is not connected. It holds no data of its own: its fields
// show and change the data-client module's settings.
//
// Main thread only.
#pragma once

#include "shell/FrameActualisable.h"
#include "ui/OLSkinnable.h"

#include <QWidget>

#include <functional>
#include <string>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class TFicheNetClient;
class TSessionClient;

class TFicheParametresClient : public QWidget, public TOLSkinnableControle, public IFrameActualisable {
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

    QLabel* PanelTitreListe;
    QWidget* PanelRecherche;
    QLabel* LabelTitre;
    QProgressBar* JaugeRecherche;
    QLabel* LabelCommentaire;
    QPushButton* BtnConnecter;
    QRadioButton* RBConnexionAuServeur;
    QGroupBox* GBConnexionServeur;
    QLabel* LabelSaisirParametresServeur;
    QLabel* LabelAdresseIpServeur;
    QLabel* LabelPortTcpServeur;
    QLabel* LabelSeparation2;
    QPushButton* PanelSaisieAdresseIpServeur;
    QPushButton* PanelSaisiePortTcpServeur;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    TSessionClient& session_;
    TFicheNetClient& netClient_;
    std::function<std::string()> texteEtat_;
};

// The server address as stored from what was typed: with its blanks
// removed, an IPv4 address in its dotted decimal form; any other text (a
// host name) as typed.
std::string AdresseServeurSaisie(const std::string& texte);

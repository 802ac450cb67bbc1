// TFicheSvcWParametresCommunication: the frame of the seven web-service
// settings (listening port, message encoding, size limit, processing
// options), the display "PUB_WEB_COMMUNIC" of the tab "PRM_PUB". It edits
// the web-service module's settings directly; they reach the settings
// store when the frame goes and at each start of the server, and take
// effect at the next start. While the server runs the frame is read-only.
//
// Main thread only.
#pragma once

#include "shell/fenetres/FrameActualisable.h"
#include "ui/controles/OLFrame.h"

class QLabel;
class TFicheSvcWPrincipal;
class TOLbsSkinEdit;
class TOLSkinCheckBox;
class TOLSkinGroupBox;
class TOLSkinPanelTitre;
class TOLSkinRadioButton;

class TFicheSvcWParametresCommunication : public TOLSkinFrame, public IFrameActualisable {
    Q_OBJECT
public:
    // `module` must outlive the frame.
    TFicheSvcWParametresCommunication(TFicheSvcWPrincipal& module, QWidget* parent = nullptr);
    ~TFicheSvcWParametresCommunication() override;

    // The editing controls follow the server: editable exactly while it is
    // stopped.
    void Actualiser() override;
    void AfficherParametres();
    void ActiverSaisie(bool active);
    // The port and the limit as typed; a refused text gives its message and
    // the field shows the setting unchanged.
    bool ValiderPortIp();
    bool ValiderTailleLimite();

    TOLSkinPanelTitre* PanelTitreParametres;
    QLabel* lbPortIp;
    TOLbsSkinEdit* edPortIp;
    QLabel* LabelTitreUrlDocumentWsdl;
    TOLbsSkinEdit* EditUrlDocumentWsdl;
    TOLSkinGroupBox* gbEncodage;
    TOLSkinRadioButton* rbRpcEncoded;
    TOLSkinRadioButton* rbRpcLiteral;
    TOLSkinGroupBox* gbTraitement;
    TOLSkinCheckBox* cbAppliquerTailleLimite;
    TOLbsSkinEdit* edTailleLimite;
    QLabel* lbTailleLimite;
    TOLSkinCheckBox* cbDiffererTraitementSoap;
    TOLSkinCheckBox* cbDiffererErreur401;
    TOLSkinCheckBox* cbUniquementTypesSimples;
    QLabel* lbArretNecessaire;

protected:
    bool eventFilter(QObject* objet, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    TFicheSvcWPrincipal& module_;
};

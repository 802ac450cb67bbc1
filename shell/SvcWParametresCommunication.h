// TFicheSvcWParametresCommunication: the frame of the seven web-service
// settings (listening port, message encoding, size limit, processing
// options), the display "PUB_WEB_COMMUNIC" of the tab "PRM_PUB". It edits
// the web-service module's settings directly; they reach the settings
// store when the frame goes and at each start of the server, and take
// effect at the next start. While the server runs the frame is read-only.
//
// Main thread only.
#pragma once

#include "shell/FrameActualisable.h"
#include "ui/OLSkinnable.h"

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TFicheSvcWPrincipal;

class TFicheSvcWParametresCommunication : public QWidget, public TOLSkinnableControle, public IFrameActualisable {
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

    QLabel* PanelTitreParametres;
    QLabel* lbPortIp;
    QLineEdit* edPortIp;
    QLabel* LabelTitreUrlDocumentWsdl;
    QLineEdit* EditUrlDocumentWsdl;
    QGroupBox* gbEncodage;
    QRadioButton* rbRpcEncoded;
    QRadioButton* rbRpcLiteral;
    QGroupBox* gbTraitement;
    QCheckBox* cbAppliquerTailleLimite;
    QLineEdit* edTailleLimite;
    QLabel* lbTailleLimite;
    QCheckBox* cbDiffererTraitementSoap;
    QCheckBox* cbDiffererErreur401;
    QCheckBox* cbUniquementTypesSimples;
    QLabel* lbArretNecessaire;

protected:
    bool eventFilter(QObject* objet, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    TFicheSvcWPrincipal& module_;
};

// The plain waiting form: a picture above a navy band with a text; the
// form widens to a text wider than its band.
#pragma once

#include <QWidget>

#include <string>

class QLabel;

class TPatienter : public QWidget {
    Q_OBJECT
public:
    TPatienter(QWidget* proprietaire, const std::string& Texte);
    QLabel* Texte() const { return texte_; }
    QSize TailleClient() const { return size(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* texte_;
};

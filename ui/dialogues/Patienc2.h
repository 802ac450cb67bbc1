// The small connection waiting form: a picture and a centred white text
// on a blue panel.
#pragma once

#include <QWidget>

#include <string>

class QLabel;

class TPatience2 : public QWidget {
    Q_OBJECT
public:
    TPatience2(QWidget* proprietaire, const std::string& Texte);
    QLabel* Texte() const { return texte_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* texte_;
};

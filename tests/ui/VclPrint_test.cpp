#include "ui/base/VclCanva.h"
#include "ui/base/VclPrint.h"
#include "tests/support/ApplicationWidgets.h"

#include <gtest/gtest.h>

#include <QLabel>

TEST(Imprimante, ImprimanteParDefautEtSelection)
{
    TRynPrinter printer;
    TRynPrinter::Liste liste{{"Laser", "Jet"}, ""};
    printer.Source = [&] { return liste; };
    // No default printer: the printer's message.
    try {
        printer.PrinterIndex();
        FAIL() << "no default printer";
    } catch (const ERynPrinter& e) {
        EXPECT_STREQ(e.what(), "Aucune imprimante par d\xE9" "faut s\xE9lectionn\xE9" "e");
    }
    EXPECT_THROW(printer.SetPrinter("Absente", "", ""), ERynPrinter);
    EXPECT_THROW(printer.SetPrinterIndex(2), ERynPrinter);
    printer.SetPrinter("Jet", "", "");
    EXPECT_EQ(printer.PrinterIndex(), 1);
    // A default printer outside the list is no default either.
    printer.Reinitialiser();
    liste.ParDefaut = "Autre";
    EXPECT_THROW(printer.PrinterIndex(), ERynPrinter);
    liste.ParDefaut = "Laser";
    EXPECT_EQ(printer.PrinterIndex(), 0);
}

TEST(DestinationCanevas, EchelleRecalculeeAChaqueChangement)
{
    qztest::applicationWidgets();
    TRynCanvasDestination destination;
    EXPECT_EQ(destination.Zoom(), 90);
    EXPECT_EQ(destination.Echelle(), 100);
    // A page of 2400 x 3000 printer pixels at 300 dots per inch: 768 x 960
    // at the screen's 96.
    destination.PageImprimante = QSize(2400, 3000);
    destination.ResolutionImprimante = 300;
    QLabel image;
    QWidget cadre;
    cadre.resize(400, 600);
    destination.AttacherApercu(&image, &cadre);
    destination.SetAvecZoom(true);   // zoom 90 %
    EXPECT_EQ(image.size(), QSize(691, 864));
    EXPECT_EQ(destination.Echelle(), 347);
    destination.SetZoom(50);
    EXPECT_EQ(image.size(), QSize(384, 480));
    EXPECT_EQ(destination.Echelle(), 625);
    destination.SetAvecZoom(false);
    destination.SetPleinePage(true);   // the whole page in 400 x 600
    EXPECT_EQ(image.size(), QSize(400, 500));
    destination.SetSurImprimante(true);
    EXPECT_EQ(destination.Echelle(), 100);
    // Without a control to fit, the picture is the page: 100 %.
    destination.SetSurImprimante(false);
    destination.AttacherApercu(&image, nullptr);
    destination.SetZoom(70);
    EXPECT_EQ(destination.Echelle(), 100);
    EXPECT_EQ(destination.Zoom(), 100);
}

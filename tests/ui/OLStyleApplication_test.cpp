#include "tests/support/ApplicationWidgets.h"
#include "ui/style/OLStyle.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

TEST(OLStyleApplication, OnceInstalledTheApplicationsStyleIsTheOneTheControlsDrawWith)
{
    qztest::applicationWidgets();
    const QString nomAvant = QApplication::style()->name();
    QWidget avant;
    const TOLStyle& partage = StyleOL(&avant);
    ASSERT_EQ(&StyleOL(nullptr), &partage);
    ASSERT_NE(static_cast<const QStyle*>(&partage), QApplication::style());

    InstallerStyleOL();
    auto* installe = dynamic_cast<TOLStyle*>(QApplication::style());
    ASSERT_NE(installe, nullptr);
    // Over the style the application had: standard elements look the same.
    ASSERT_NE(installe->baseStyle(), nullptr);
    EXPECT_EQ(installe->baseStyle()->name(), nomAvant);
    // Without a control, with a control that has no style of its own, and
    // with one made before, the application's style.
    EXPECT_EQ(&StyleOL(nullptr), installe);
    QWidget apres;
    EXPECT_EQ(&StyleOL(&apres), installe);
    EXPECT_EQ(&StyleOL(&avant), installe);
    // A control with a plain style of its own takes the shared one.
    std::unique_ptr<QStyle> simple(QStyleFactory::create(nomAvant));
    QWidget propre;
    propre.setStyle(simple.get());
    EXPECT_EQ(&StyleOL(&propre), &partage);
    // Installed once: a second call keeps it.
    InstallerStyleOL();
    EXPECT_EQ(QApplication::style(), installe);

    // The other suites of this program run with the style they had.
    propre.setStyle(nullptr);
    QApplication::setStyle(QStyleFactory::create(nomAvant));
    EXPECT_EQ(&StyleOL(nullptr), &partage);
}

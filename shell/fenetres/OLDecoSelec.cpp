/*
 * Runs a selection dialog with a decoration frame docked in it and acting as its delegate.
 * Executer attaches the frame, and a scope guard takes it back on return.
 */
#include "shell/fenetres/OLDecoSelec.h"

TOLDecoSelec::TOLDecoSelec() : TOLDecoSelecDelegue(nullptr)
{
    // Docked with its own height only; nothing of its own to show by default.
    resize(width(), 0);
}

int TOLDecoSelec::Executer(TOLSelec* selec, std::uint16_t options, bool police)
{
    if (police)
        selec->setFont(font());
    selec->AttacherDecoration(this, false);
    Selec = selec;
    struct Reprise {
        TOLDecoSelec* frame;
        bool garder;
        ~Reprise()
        {
            // Without a wait the dialog is still open here, so the frame must stay docked.
            if (garder)
                return;
            frame->hide();
            frame->setParent(nullptr);
            frame->Selec = nullptr;
        }
    } reprise{this, (options & SEL_SansAttente) != 0};
    return LancerSelection(options);
}

int TOLDecoSelec::LancerSelection(std::uint16_t options)
{
    return Selec ? Selec->Executer(this, options) : SEL_ResultatAbandon;
}

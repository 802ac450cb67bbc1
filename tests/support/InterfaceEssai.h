// A user-interface service for tests: installed for its lifetime, it
// records every call of every kind and answers what the test asks.
#pragma once

#include "runtime/InterfaceUtilisateur.h"

#include <string>
#include <utility>
#include <vector>

namespace qztest {

class InterfaceEssai : public IInterfaceUtilisateur {
public:
    struct Appel {
        std::string genre; // "message", "delai", "question", "patience", "debut", "avance", "fin",
                           // "saisie?", "terminer", "fermer"
        std::string texte;
        std::string titre;
        TypeGenreMessage genreMessage = 0;
        TypeBoutonsMessage boutons = 0;
        int valeur = 0;   // delay, value, default answer, cancel flag
        int maximum = 0;
        bool creer = false; // a progress step that opens the window
    };

    InterfaceEssai() { precedente_ = InstallerInterfaceUtilisateur(this); }
    ~InterfaceEssai() override { InstallerInterfaceUtilisateur(precedente_); }
    InterfaceEssai(const InterfaceEssai&) = delete;
    InterfaceEssai& operator=(const InterfaceEssai&) = delete;

    std::vector<Appel> appels;
    int reponse = mrOk;      // answer of messages and questions
    bool saisieOuverte = false;
    bool fenetreOuverte = false;

    int AfficherMessage(bool, const std::string& t, const std::string& ti, TypeGenreMessage g, TypeBoutonsMessage b,
                        TFenetre, bool) override
    {
        noter("message", t, ti, g, b);
        return reponse;
    }
    void AfficherMessageAvecDelai(const std::string& t, const std::string& ti, int d, TypeGenreMessage g,
                                  TypeBoutonsMessage b, bool) override
    {
        noter("delai", t, ti, g, b, d);
    }
    int PoserQuestion(const std::string& t, const std::string& ti, TypeBoutonsMessage b, int defaut) override
    {
        noter("question", t, ti, 0, b, defaut);
        return reponse;
    }
    void ExecuterAvecPatience(const std::string& t, const TMethodePatience& m) override
    {
        noter("patience", t);
        m();
    }
    void DebuterProgression(const std::string& t) override { noter("debut", t); }
    void AvancerProgression(const std::string& t, int v, int m, bool creer) override
    {
        noter("avance", t, {}, 0, 0, v, m);
        appels.back().creer = creer;
    }
    void TerminerProgression() override { noter("fin"); }
    bool SaisieEnCours() override { return saisieOuverte; }
    bool TerminerSaisie(bool annuler) override
    {
        noter("terminer", {}, {}, 0, 0, annuler);
        return true; // the entry stays open until the test closes it
    }
    bool FermerAutresFenetres(TFenetre) override
    {
        noter("fermer");
        return std::exchange(fenetreOuverte, false);
    }

    // The calls of one kind.
    std::vector<Appel> de(const std::string& genre) const
    {
        std::vector<Appel> r;
        for (const Appel& a : appels)
            if (a.genre == genre)
                r.push_back(a);
        return r;
    }

    // The progress calls in order, as "debut <text>", "<value>/<maximum>"
    // and "fin".
    std::vector<std::string> progression() const
    {
        std::vector<std::string> r;
        for (const Appel& a : appels)
            if (a.genre == "debut")
                r.push_back("debut " + a.texte);
            else if (a.genre == "avance")
                r.push_back(std::to_string(a.valeur) + "/" + std::to_string(a.maximum));
            else if (a.genre == "fin")
                r.push_back("fin");
        return r;
    }

private:
    void noter(const std::string& genre, const std::string& texte = {}, const std::string& titre = {},
               TypeGenreMessage g = 0, TypeBoutonsMessage b = 0, int valeur = 0, int maximum = 0)
    {
        appels.push_back(Appel{genre, texte, titre, g, b, valeur, maximum, false});
    }

    IInterfaceUtilisateur* precedente_ = nullptr;
};

} // namespace qztest

// TFichier: tracks one file of the program (name, folder, loaded, modified,
// active) and tells its owner about each change through its events. It
// holds no data of the file itself.
#pragma once

#include <functional>
#include <string>

class TFichier {
public:
    using TEvenement = std::function<void(TFichier& emetteur)>;
    using TEvenementActif = std::function<void(TFichier& emetteur, bool actif)>;

    TFichier() = default;
    TFichier(const TFichier&) = delete;
    TFichier& operator=(const TFichier&) = delete;

    const std::string& NomFichier() const { return nomFichier_; }
    // A different name is stored and OnNomFichier fires.
    void SetNomFichier(const std::string& nom);

    const std::string& Repertoire() const { return repertoire_; }
    // The folder goes through NormaliserRepertoire; when none is stored yet
    // or the stored one differs, it is stored and OnNomFichier fires.
    void SetRepertoire(const std::string& repertoire);

    bool Modifie() const { return modifie_; }
    void SetModifie(bool valeur);   // a change fires OnModifie
    bool Charge() const { return charge_; }
    // A change fires OnCharge; becoming false then clears Modifie (with its
    // event).
    void SetCharge(bool valeur);
    bool Active() const { return active_; }
    void SetActive(bool valeur);    // a change fires SurChangementActif

    bool Consulte = false;

    TEvenement OnCharge;
    TEvenement OnModifie;
    TEvenement OnNomFichier;
    TEvenementActif SurChangementActif;

private:
    std::string nomFichier_;
    std::string repertoire_;
    bool modifie_ = false;
    bool active_ = false;
    bool charge_ = false;
};

// An empty path, a drive root of three characters ending with a backslash
// ("C:\") and a path not ending with a backslash stay as they are; any other
// path loses its trailing backslash.
std::string NormaliserRepertoire(const std::string& chemin);

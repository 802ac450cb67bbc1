// File and folder helpers. Names are Windows-1252 texts (converted to UTF-8
// for the file system).
#pragma once

#include <cstdint>
#include <string>

class TDirectory {
public:
    static bool Existe(const std::string& chemin);
};

class TFile {
public:
    static bool Existe(const std::string& nom);
    // The file's size; a file that cannot be opened raises EFOpenError.
    static int64_t Taille(const std::string& nom);
    // The name unchanged when it holds a folder part; otherwise the bare
    // name joined to the current folder.
    static std::string NomComplet(const std::string& nom);
};

class TPath {
public:
    // A file or a folder exists at the path.
    static bool Existe(const std::string& chemin);
};

// Copies a file. An existing destination is replaced only when `remplacer`
// is 1. False on any failure (missing source, existing destination, ...).
bool CopierFichier(const std::string& source, const std::string& destination, uint8_t remplacer);

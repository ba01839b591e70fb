#pragma once

#include <QString>

// Where the provisioning record is kept: an SQLite file in the user's data folder by
// default, another SQLite file, or one PostgreSQL database that many provisioning stations
// share ("postgresql://user:password@host:port/database?option=value").
struct CRecordLocation {
    enum class Kind { SQLite, PostgreSQL };
    Kind kind = Kind::SQLite;
    QString file; // SQLite
    QString host, user, password, database, options;
    int port = -1;

    // The file in the user's data folder: ~/.local/share/KVU/provisioning-record.sqlite.
    static QString DefaultFile();
    // Reads "--record": a postgresql:// or postgres:// URL, "sqlite:PATH" or a path; empty
    // gives what KVU_RECORD in the environment says, else the default file. False with the reason for a URL that cannot be used.
    static bool Parse(const QString& text, CRecordLocation* location, QString* error);
    // What to show the user: the file, or the URL without its password.
    QString Display() const;
};

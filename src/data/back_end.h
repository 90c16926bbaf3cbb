#pragma once
// Which record store the station works on, chosen once at start: the PostgreSQL server
// that the environment variable LURM_DATABASE names, else the one the setting
// "database/address" of the settings file names, else the SQLite tables of the working
// directory. An address that is refused, or a server that cannot be reached, ends the
// start: a station never types orders into tables other than the ones it was told to use.

#include "data/database_address.h"

#include <QString>
#include <optional>

namespace lurm {

struct BackEndChoice {
    enum class Source { None, Variable, Setting };

    // The server to connect to; none: the SQLite tables of the working directory.
    std::optional<DatabaseAddress> server;
    // Where the address came from.
    Source source = Source::None;
    // The address as it was given, a password in it masked (addressShown()).
    QString shown;
    // Where it came from, as messages say it ("переменной окружения LURM_DATABASE").
    QString origin;
    // Why the station cannot start, as the user is told it; empty when it can.
    QString refusal;

    bool refused() const { return !refusal.isEmpty(); }
};

// The choice from the value of LURM_DATABASE (`variable`, empty when it is not set) and
// the setting "database/address" (`setting`, empty when there is none); `settingsFile`
// names the settings file in the message about a refused setting. Blanks around either
// value do not count.
BackEndChoice chooseBackEnd(const QString& variable, const QString& setting,
                            const QString& settingsFile = {});

// An address as messages show it: a password it holds, before the '@' or as a parameter,
// is replaced by "***".
QString addressShown(const QString& address);

// Makes the choice the store of the process (Store::install): for a server, connects to
// it; for none, the SQLite tables of the working directory. Empty on success; otherwise
// the message for the user, naming the address and the server's error, and nothing is
// installed. A refused choice is answered with its refusal.
QString installBackEnd(const BackEndChoice& choice);
// Takes the installed store away again, leaving none; only while no table is open.
void uninstallBackEnd();

} // namespace lurm

#pragma once

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

// A prepared SQLite statement that finalises itself. Texts go in and come
// out as UTF-8.
class SqlStatement
{
public:
    class Use;

    SqlStatement() = default;
    SqlStatement(sqlite3 *db, const char *sql)
    {
        m_rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr);
    }
    ~SqlStatement() { sqlite3_finalize(m_stmt); }
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    // SQLITE_OK when prepared.
    int prepared() const { return m_rc; }

    void bind(int i, qint64 value) { sqlite3_bind_int64(m_stmt, i, value); }
    void bind(int i, int value) { sqlite3_bind_int(m_stmt, i, value); }
    void bind(int i, double value) { sqlite3_bind_double(m_stmt, i, value); }
    void bind(int i, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(m_stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int step() { return sqlite3_step(m_stmt); }
    // Ready for the next use, and no longer holding a read transaction open.
    void reset()
    {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }

    qint64 int64(int column) const { return sqlite3_column_int64(m_stmt, column); }
    int integer(int column) const { return sqlite3_column_int(m_stmt, column); }
    double real(int column) const { return sqlite3_column_double(m_stmt, column); }
    bool isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
    QString text(int column) const
    {
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return QString::fromUtf8(bytes, sqlite3_column_bytes(m_stmt, column));
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
    int m_rc = SQLITE_ERROR;
};

// Resets a statement when it leaves the scope, whichever way.
class SqlStatement::Use
{
public:
    explicit Use(SqlStatement &s)
        : m_s(s)
    {}
    ~Use() { m_s.reset(); }
    Use(const Use &) = delete;
    Use &operator=(const Use &) = delete;

private:
    SqlStatement &m_s;
};

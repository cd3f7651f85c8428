/*
 * Builds both texts once, in the constructor, so what() can return a pointer that stays valid as
 * long as the error does.
 */
#include "DbError.h"

namespace his::db {

DbError::DbError(int oraCode, QString message, QString statement)
    : m_code(oraCode), m_message(std::move(message)), m_statement(std::move(statement))
{
    // Padded with zeros to five digits: code 54 gives "ORA-00054: ...".
    m_text = QStringLiteral("ORA-%1: %2").arg(m_code, 5, 10, QChar(u'0')).arg(m_message);
    m_utf8 = (m_statement.isEmpty() ? m_text : m_text + QStringLiteral(" [") + m_statement + u']').toUtf8();
}

DbError DbError::refusal(const QString& message, QString statement)
{
    return DbError(ora::Refusal, message + QStringLiteral("!*"), std::move(statement));
}

} // namespace his::db

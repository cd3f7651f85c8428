#include "Ask.h"

#include "Log.h"

namespace his {

namespace {

// Where no one can answer (a tool without windows): the question goes to the log.
class SilentAsk : public Ask {
public:
    Answer message(const QString& caption, const QString& text, Icon, Buttons, Answer defaultAnswer) override
    {
        qCInfo(lcApp) << "unanswered message:" << caption << text;
        return defaultAnswer;
    }
    std::optional<QString> input(const QString& caption, const QString& prompt, const QString&, bool) override
    {
        qCInfo(lcApp) << "unanswered input:" << caption << prompt;
        return std::nullopt;
    }
};

Ask* g_current = nullptr;
Ask* g_program = nullptr;

} // namespace

Ask& operatorAsk()
{
    static SilentAsk silent;
    if (g_current)
        return *g_current;
    return g_program ? *g_program : silent;
}

void setOperatorAsk(Ask* ask) { g_current = ask; }
void setProgramAsk(Ask* ask) { g_program = ask; }
Ask* programAsk() { return g_program; }

} // namespace his

#include "support/Exception.h"

#include "support/Utf8.h"

Exception::Exception(std::u16string Message) : FMessage(std::move(Message)), FUtf8(Utf8Encode(FMessage)) {}

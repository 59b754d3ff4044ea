#!/usr/bin/env python3
"""Fails on the co_await shapes that GCC 12 compiles wrongly, and on string sums of unsaid type.

Usage: check_traps.py <folder or file>...

GCC 12 lowers some expressions that hold a co_await with one destruction more
than constructions: an object is destroyed that was never built or is
destroyed twice. Implicitly shared Qt values then lose a reference nobody
owned and are freed while still in use. The shapes found by counting
constructions and destructions, and refused here:

  initializer       a co_await inside a braced initializer (an aggregate or a
                    constructor's braces): `co_return Foo { .x = co_await t };`
  constructor       a co_await inside a constructor's parenthesised arguments:
                    `Foo(co_await t)`, `Foo foo(co_await t);`
  lambda            a lambda anywhere in the full expression of a co_await:
                    `co_await run([&] { ... })`, `use([c] { ... }, co_await later)`
                    (measured: three closures made, four destroyed)
  temporary         an object built inside a co_await expression's arguments
                    or an object whose coroutine member is awaited:
                    `co_await f(QString(...))`, `co_await Service().print()`
  conditional       a co_await in an expression with ?: (class operands are
                    destroyed once too often)
  braced            an object built in braces anywhere in the full expression
                    of a co_await, the awaited object included:
                    `(co_await t).data.value_or(Settings {})`,
                    `use(Agg { 1, Counted(2) }, co_await x)` (the members of
                    an aggregate are destroyed once too often; `T()` is exact)

one shape in which GCC 12 resumes the coroutine at a wrong point (what follows
the condition never runs, or the program traps):

  condition         a co_await in the condition of an if, switch, while, for
                    or do of a function that declares nothing in its body (no
                    variable, alias, class or lambda). Measured right, so not
                    refused: a declaration anywhere in the function, before
                    or after the condition, and a lambda coroutine

one shape that dangles with any compiler:

  reference         a coroutine (a function or lambda that uses co_await,
                    co_return or co_yield) with a `const T&` or `T&&`
                    parameter: a temporary bound to it dies at the end of the
                    caller's full expression, at the coroutine's first
                    suspension, while its frame still refers to it
                    (`auto t = save(Settings { ... }); co_await std::move(t);`).
                    Coroutines take their parameters by value; a `T&` binds no
                    temporary, and its object must outlive the task like the
                    object of a member coroutine
  view              a coroutine with a parameter of a view type
                    (`std::string_view`, `std::span`, `QStringView`,
                    `QByteArrayView`, `QLatin1StringView`, `QAnyStringView`):
                    it owns nothing, so what it looks at dies with the
                    caller's full expression as a temporary does; take an
                    owning value (`std::string`, `QString`, `QList`)

and one shape that QT_USE_QSTRINGBUILDER makes wrong with any compiler:

  builder           a lambda without a return type (or with `-> auto` or
                    `-> decltype(auto)`), a function that deduces its return
                    type (`auto f()`, `decltype(auto) f()`, `auto f() -> auto`),
                    or an `auto` or `decltype(auto)` variable (`auto&`,
                    `auto&&`, `auto s { ... }`),
                    whose value is a sum of Qt strings (`+` or `%` beside a
                    QStringLiteral, a QString(...), a u"" or _qs literal, an
                    .arg(...), a translation `tr(...)` or `t(...)`, a
                    QString::number(...) or another call that makes a string):
                    the type is a QStringBuilder that refers to temporaries
                    already destroyed when it is read

The check is lexical: it sees types by their names (a type's name starts with
a capital, or is one of the standard library's class templates) and cannot see
an argument copied into a parameter or a temporary returned by a function.
Exits 1 listing file:line and the reason of every shape found, and 2 when a
path given does not exist.
"""

import re
import sys
from pathlib import Path

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp"}
PREPROCESSOR = re.compile(r"[ \t]*#")

REASONS = {
    "initializer": "co_await inside a braced initializer: GCC 12 destroys a member once too often; "
    "bind the awaited result to a local first, then build the object from the local",
    "constructor": "co_await inside a constructor's arguments: GCC 12 may destroy the argument once too "
    "often; bind the awaited result to a local first, then construct from the local",
    "lambda": "a lambda in the full expression of a co_await: GCC 12 destroys its captures once too often; "
    "make the lambda a named local first, then co_await f(local)",
    "temporary": "a temporary inside a co_await expression: GCC 12 may destroy it twice; make it a named "
    "local first, then co_await f(local)",
    "conditional": "co_await in an expression with ?: : GCC 12 destroys a class operand once too often; "
    "bind the awaited result to a local first, then choose",
    "braced": "an object built in braces in the full expression of a co_await: GCC 12 destroys its members "
    "once too often; bind the awaited result to a local first and build the object in a statement of its own "
    "(or as T())",
    "condition": "co_await in a condition of a function that declares nothing: GCC 12 resumes the coroutine at "
    "a wrong point; bind the awaited result to a local first, then test the local",
    "reference": "a coroutine's reference parameter: a temporary bound to it is destroyed at the caller's first "
    "suspension while the coroutine still reads it; take the parameter by value",
    "view": "a coroutine's view parameter: what it looks at may be destroyed at the caller's first suspension "
    "while the coroutine still reads it; take an owning value (std::string, QString, QList)",
    "builder": "a sum of strings of unsaid type: with QT_USE_QSTRINGBUILDER it is a QStringBuilder over "
    "temporaries destroyed before it is read; say QString (`-> QString` on the lambda, `QString` for auto)",
}

TOKEN = re.compile(
    r"""
    (?P<space>\s+)
  | (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<string>(?:u8|u|U|L)?R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)"\w*
             |(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*"\w*
             |(?:u8|u|U|L)?'(?:\\.|[^'\\\n])*'\w*)
  | (?P<number>\.?\d(?:[\w.']|[eEpP][+-])*)
  | (?P<name>[A-Za-z_]\w*)
  | (?P<punct>::|->|&&|\|\||==|!=|<=|>=|\+\+|--|[-+*/%&|^!~=<>?:;,.(){}\[\]#])
    """,
    re.VERBOSE | re.DOTALL,
)

KEYWORDS = {
    "alignas", "alignof", "auto", "bool", "break", "case", "catch", "char", "class", "co_await", "co_return",
    "co_yield", "const", "consteval", "constexpr", "constinit", "continue", "decltype", "default", "delete",
    "do", "double", "else", "enum", "explicit", "extern", "false", "float", "for", "friend", "goto", "if",
    "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "nullptr", "operator", "override",
    "final", "private", "protected", "public", "requires", "return", "short", "signed", "sizeof", "static",
    "static_assert", "struct", "switch", "template", "this", "throw", "true", "try", "typedef", "typename",
    "union", "unsigned", "using", "virtual", "void", "volatile", "while",
}
CONTROL = {"if", "while", "for", "switch", "catch"}
BODY_AFTER = {";", "{", "}", ":", "else", "do", "try", "mutable", "noexcept", "const", "override", "final"}
HEAD_KEYWORDS = {"class", "struct", "union", "enum", "namespace"}
STANDARD_TYPES = {
    "optional", "pair", "tuple", "vector", "function", "variant", "unique_ptr", "shared_ptr", "string", "map",
    "set", "array", "basic_string", "weak_ptr",
}
STRING_MACROS = {"QStringLiteral", "QLatin1String", "QLatin1StringView", "QByteArrayLiteral"}
QT_STRINGS = STRING_MACROS | {"QString", "QLatin1Char", "QChar", "QStringView", "arg"}
FUNCTION_QUALIFIERS = {"const", "noexcept", "override", "final", "&", "&&"}
DECLARING_KEYWORDS = {"class", "struct", "union", "enum", "using", "typedef"}
TYPE_KEYWORDS = {"auto", "bool", "char", "int", "long", "short", "unsigned", "signed", "double", "float", "void", "const"}
DECLARATOR_ENDS = {"=", "{", ";", "(", ":", ",", "["}
STATEMENT_MACROS = {"emit", "Q_EMIT"}
CONDITION_STATEMENTS = {"if", "switch", "while", "for"}
# Calls whose value is a Qt string: translations and the string members that make a new one.
STRING_CALLS = {"tr", "t", "qtTrId", "toString", "trimmed", "simplified", "toUpper", "toLower", "toHtmlEscaped"}
QT_STRING_LITERAL = re.compile(r"^(?:u\".*|.*[\"'](?:_qs|_s|_L1))$", re.DOTALL)


class Token:
    __slots__ = ("kind", "text", "line")

    def __init__(self, kind, text, line):
        self.kind = kind
        self.text = text
        self.line = line


def tokenize(text):
    """The tokens of a C++ source without comments and preprocessor lines."""
    tokens = []
    line = 1
    at_line_start = True
    position = 0
    while position < len(text):
        if at_line_start and PREPROCESSOR.match(text, position):
            # A preprocessor line with its continuations.
            end = position
            while True:
                newline = text.find("\n", end)
                if newline < 0:
                    end = len(text)
                    break
                if text[newline - 1] != "\\":
                    end = newline
                    break
                end = newline + 1
            line += text.count("\n", position, end)
            position = end
            continue
        match = TOKEN.match(text, position)
        if not match:
            raise ValueError(f"line {line}: cannot read {text[position:position + 20]!r}")
        kind = match.lastgroup if match.lastgroup != "delim" else "string"
        chunk = match.group(0)
        if kind not in ("space", "comment"):
            tokens.append(Token("string" if match.group("string") else kind, chunk, line))
        newlines = chunk.count("\n")
        if newlines:
            at_line_start = True
        elif kind not in ("space", "comment"):
            at_line_start = False
        line += newlines
        position = match.end()
    return tokens


def is_type_name(text):
    return text[:1].isupper() or text in STANDARD_TYPES


class Source:
    def __init__(self, tokens):
        self.t = tokens
        self.match = {}
        self.kind = {}
        self.parent = {}
        self.pair_brackets()

    def text(self, index):
        return self.t[index].text if 0 <= index < len(self.t) else ""

    def pair_brackets(self):
        stack = []
        closing = {")": "(", "]": "[", "}": "{"}
        for index, token in enumerate(self.t):
            if token.kind != "punct":
                continue
            if token.text in "([{":
                self.parent[index] = stack[-1] if stack else None
                stack.append(index)
                self.kind[index] = self.classify(index, stack[-2] if len(stack) > 1 else None)
            elif token.text in closing:
                if not stack or self.text(stack[-1]) != closing[token.text]:
                    raise ValueError(f"line {token.line}: unbalanced {token.text}")
                opener = stack.pop()
                self.match[opener] = index
                self.match[index] = opener

    def template_opener(self, close):
        """The `<` that the `>` at `close` closes, or None."""
        depth = 0
        index = close
        while index >= 0:
            text = self.text(index)
            if text == ">":
                depth += 1
            elif text == "<":
                depth -= 1
                if depth == 0:
                    return index
            elif text in (";", "{", "}", "(", ")") and self.t[index].kind == "punct":
                if text == ")" and index in self.match:
                    index = self.match[index]
                else:
                    return None
            index -= 1
        return None

    def type_start(self, end):
        """The first token of the type name that ends at `end` (a name or a `>`)."""
        index = end
        while index >= 0:
            if self.text(index) == ">":
                opener = self.template_opener(index)
                if opener is None:
                    return None
                index = opener - 1
            if self.t[index].kind != "name":
                return None
            if self.text(index - 1) == "::":
                index -= 2
                continue
            return index
        return None

    def named_head(self, end):
        """The name of the type or function whose `(` or `{` follows `end`, else None."""
        if self.text(end) == ">":
            opener = self.template_opener(end)
            return self.text(opener - 1) if opener else None
        if self.t[end].kind == "name":
            return self.t[end].text
        return None

    def classify(self, index, enclosing):
        text = self.text(index)
        before = index - 1
        previous = self.text(before)
        previous_kind = self.t[before].kind if before >= 0 else "punct"
        if text == "[":
            if previous_kind == "name" and previous not in KEYWORDS or previous in (")", "]", ">"):
                return "subscript"
            if self.text(index + 1) == "[":
                return "attribute"
            if previous == "auto" or previous in ("&", "&&") and self.text(before - 1) == "auto":
                return "binding"
            return "lambda"
        if text == "(":
            if previous in CONTROL:
                return "control"
            if previous == "]" and self.kind.get(self.match.get(before)) == "lambda":
                return "parameters"
            if previous in ("decltype", "sizeof", "alignof", "noexcept", "requires"):
                return "group"
            head = self.named_head(before) if before >= 0 else None
            if head is None or head in KEYWORDS:
                return "group"
            if head in STRING_MACROS or is_type_name(head):
                return "constructor"
            if previous_kind == "name" and self.declares(before):
                return "constructor"
            return "call"
        # "{"
        if previous in ("=", "(", ",", "return", "co_return", "co_yield", "?"):
            return "initializer"
        if previous == "{":
            return "initializer" if self.kind.get(enclosing) == "initializer" else "body"
        if previous == ")" or previous == "]":
            return "body"
        if previous in BODY_AFTER or previous_kind == "string":
            return "body"
        if previous == ">" or previous_kind == "name":
            start = self.type_start(before)
            if start is not None and self.text(start - 1) == "->":
                return "body"  # after a trailing return type
            if start is not None and self.text(start - 1) in HEAD_KEYWORDS:
                return "body"
            if previous_kind == "name" and self.class_head(before):
                return "body"
            return "initializer"
        return "body"

    def declares(self, name):
        """Whether the name at `name` is declared there (`Type name(...)`)."""
        before = self.text(name - 1)
        kind = self.t[name - 1].kind if name > 0 else "punct"
        if kind == "name":
            return before not in KEYWORDS or before in ("auto", "const")
        return before in ("&", "*", "&&") and self.t[name - 2].kind == "name" and self.text(name - 2) not in KEYWORDS

    def class_head(self, end):
        """Whether the tokens up to `end` open a class, an enum or a namespace."""
        index = end
        while index >= 0 and self.text(index) not in (";", "{", "}"):
            if self.text(index) in HEAD_KEYWORDS:
                return True
            if self.text(index) in ("=", "(", ")"):
                return False
            index -= 1
        return False

    def operand_end(self, start):
        """One past the last token of the operand of the co_await before `start`."""
        index = start
        while self.text(index) in ("*", "!", "&", "-", "~", "co_await"):
            index += 1
        if self.text(index) == "(":
            index = self.match[index] + 1
        else:
            index += 2 if self.text(index) == "::" else 1
        while index < len(self.t):
            text = self.text(index)
            if text in (".", "->", "::"):
                index += 2
            elif text in ("(", "[") or (text == "{" and self.kind.get(index) == "initializer"):
                index = self.match[index] + 1
            elif text == "<" and self.t[index - 1].kind == "name":
                close = self.template_closer(index)
                if close is None:
                    break
                index = close + 1
            else:
                break
        return index

    def template_closer(self, opener):
        depth = 0
        index = opener
        while index < len(self.t):
            text = self.text(index)
            if text == "<":
                depth += 1
            elif text == ">":
                depth -= 1
                if depth == 0:
                    return index if self.text(index + 1) in ("(", "{", "::") else None
            elif text in ("(", "["):
                index = self.match[index]
            elif text in (";", "{", "}", ")", "]", "&&", "||"):
                return None
            index += 1
        return None

    def boundary(self, index):
        """The innermost bracket around `index` that holds whole statements or conditions."""
        bracket = self.enclosing(index)
        while bracket is not None and self.kind[bracket] not in ("body", "control"):
            bracket = self.parent[bracket]
        return bracket

    def enclosing(self, index):
        """The innermost bracket open at `index`."""
        position = index - 1
        while position >= 0:
            text = self.text(position)
            if self.t[position].kind == "punct":
                if text in ")]}":
                    position = self.match[position]
                elif text in "([{":
                    return position
            position -= 1
        return None

    def full_expression(self, index):
        """The first and one past the last token of the full expression around `index`."""
        boundary = self.boundary(index)
        low = boundary + 1 if boundary is not None else 0
        high = self.match[boundary] if boundary is not None else len(self.t)
        first = index
        while first > low:
            text = self.text(first - 1)
            if text == ";" or (text == "}" and self.kind[self.match[first - 1]] == "body"
                               and not self.lambda_body(self.match[first - 1])):
                break
            first = self.match[first - 1] if text in (")", "]", "}") else first - 1
        last = index
        while last < high:
            text = self.text(last)
            if text == ";":
                break
            if text in ("(", "[", "{") and self.t[last].kind == "punct":
                if text == "{" and self.kind[last] == "body" and not self.lambda_body(last):
                    break
                last = self.match[last] + 1
                continue
            last += 1
        return first, last

    def lambda_body(self, brace):
        """Whether the body `{` at `brace` belongs to a lambda."""
        index = brace - 1
        while index >= 0 and self.text(index) in ("mutable", "noexcept", "constexpr"):
            index -= 1
        if self.text(index) == ")" and self.text(self.match[index] - 1) == "decltype":
            index = self.match[index] - 2  # `-> decltype(auto)`
            if self.text(index) != "->":
                return False
            index -= 1
        elif self.text(index) == ">" or self.t[index].kind == "name":
            start = self.type_start(index)
            if start is None or self.text(start - 1) != "->":
                return False
            index = start - 2
        if self.text(index) == ")":
            index = self.match[index] - 1
        return self.text(index) == "]" and self.kind.get(self.match[index]) == "lambda"

    def function_body(self, index):
        """The `{` of the body of the named function around `index`; None inside a lambda or outside a function."""
        bracket = self.enclosing(index)
        while bracket is not None:
            if self.text(bracket) == "{" and self.kind[bracket] == "body":
                if self.lambda_body(bracket):
                    return None
                if self.follows_parameters(bracket):
                    return bracket
            bracket = self.parent[bracket]
        return None

    def follows_parameters(self, brace):
        """Whether the body `{` at `brace` follows a function's parameters, qualifiers or trailing return type."""
        return self.parameters_before(brace) is not None

    def parameters_before(self, brace):
        """The `(` of the parameters of the function or lambda whose body `{` is at `brace`; None without any."""
        index = brace - 1
        while True:
            text = self.text(index)
            if text in FUNCTION_QUALIFIERS or text in ("mutable", "constexpr"):
                index -= 1
            elif text == ")" and self.text(self.match[index] - 1) == "noexcept":
                index = self.match[index] - 2
            elif text == ")" and self.text(self.match[index] - 1) == "decltype":
                index = self.match[index] - 2  # a trailing `-> decltype(auto)`
                if self.text(index) == "->":
                    index -= 1
            elif text == ">" or self.t[index].kind == "name":
                start = self.type_start(index)
                if start is None or self.text(start - 1) != "->":
                    return None
                index = start - 2
            else:
                return self.match[index] if text == ")" and self.kind[self.match[index]] != "control" else None

    def parameter_list(self, opener):
        """The parameters between the `(` at `opener` and its `)`, each as the indexes of its tokens outside
        brackets and template arguments (its default value left out)."""
        parameters = [[]]
        depth = 0
        index = opener + 1
        while index < self.match[opener]:
            text = self.text(index)
            if text in ("(", "[", "{") and self.t[index].kind == "punct":
                index = self.match[index]
            elif text == "<" and self.t[index - 1].kind == "name":
                depth += 1
            elif text == ">" and depth:
                depth -= 1
            elif text == "," and not depth:
                parameters.append([])
            elif text == "=" and not depth:
                index = self.parameter_end(index, opener)
                continue
            elif not depth:
                parameters[-1].append(index)
            index += 1
        return [parameter for parameter in parameters if parameter]

    def parameter_end(self, index, opener):
        """The `,` or `)` that ends the default value at `index` of a parameter of the list at `opener`."""
        while index < self.match[opener] and self.text(index) != ",":
            if self.text(index) in ("(", "[", "{") and self.t[index].kind == "punct":
                index = self.match[index]
            index += 1
        return index

    def declares_nothing(self, body):
        """Whether the function body `{` at `body` declares no variable, alias, class or lambda."""
        index = body + 1
        while index < self.match[body]:
            token = self.t[index]
            if token.kind == "punct" and token.text in "([{":
                kind = self.kind[index]
                if kind == "lambda":
                    return False  # a closure class (or a structured binding)
                # Declarations are statements or conditions; a call's arguments hold none.
                index = index + 1 if kind in ("body", "control") else self.match[index] + 1
                continue
            if token.text in DECLARING_KEYWORDS or self.declares_variable(index):
                return False
            index += 1
        return True

    def declares_variable(self, name):
        """Whether the name at `name` is a variable declared there (`Type name = ...`, `auto& name : ...`)."""
        token = self.t[name]
        if token.kind != "name" or token.text in KEYWORDS or self.text(name + 1) not in DECLARATOR_ENDS:
            return False
        before = name - 1
        if self.text(before) in ("*", "&", "&&"):
            before -= 1
        return self.ends_type(before)

    def ends_type(self, index):
        text = self.text(index)
        if text == ">":
            return self.template_opener(index) is not None
        return self.t[index].kind == "name" and (text not in KEYWORDS or text in TYPE_KEYWORDS) and text not in STATEMENT_MACROS


def findings_in(text):
    """(line, shape) of every shape that GCC 12 compiles wrongly in `text`."""
    source = Source(tokenize(text))
    found = set()
    for index, token in enumerate(source.t):
        if token.text != "co_await" or token.kind != "name":
            continue
        # The brackets around the co_await, out to its statement.
        bracket = source.enclosing(index)
        while bracket is not None and source.kind[bracket] not in ("body", "control"):
            if source.kind[bracket] == "initializer":
                found.add((token.line, "initializer"))
            elif source.kind[bracket] == "constructor":
                found.add((token.line, "constructor"))
            bracket = source.parent[bracket]
        # What the operand holds.
        end = source.operand_end(index + 1)
        built = set(temporaries(source, index + 1, end))
        found.update((token.line, "temporary") for _ in built)
        first, last = source.full_expression(index)
        if any(source.kind.get(k) == "lambda" and not inside_lambda(source, k, first) for k in range(first, last)):
            found.add((token.line, "lambda"))
        if any(source.text(k) == "?" and not inside_lambda(source, k, first) for k in range(first, last)):
            found.add((token.line, "conditional"))
        if any(
            source.kind.get(k) == "initializer" and source.text(k) == "{" and k not in built
            and not k < index < source.match[k] and not inside_lambda(source, k, first)
            for k in range(first, last)
        ):
            found.add((token.line, "braced"))
        if in_condition(source, index):
            body = source.function_body(index)
            if body is not None and source.declares_nothing(body):
                found.add((token.line, "condition"))
    found.update((line, "builder") for line in builder_sums(source))
    found.update(reference_parameters(source))
    return sorted(found)


VIEW_TYPES = {"string_view", "span", "QStringView", "QByteArrayView", "QLatin1StringView", "QAnyStringView"}


def reference_parameters(source):
    """The lines and shapes of the reference and view parameters of coroutines (functions and lambdas whose body
    awaits or returns with co_)."""
    for index, token in enumerate(source.t):
        if token.text != "{" or source.kind.get(index) != "body":
            continue
        is_lambda = source.lambda_body(index)
        if not is_lambda and not source.follows_parameters(index):
            continue
        parameters = source.parameters_before(index)
        if parameters is None or not is_coroutine_body(source, index):
            continue
        for parameter in source.parameter_list(parameters):
            texts = [source.text(k) for k in parameter]
            if "&&" in texts or "&" in texts and "const" in texts:
                yield source.t[parameter[texts.index("&&" if "&&" in texts else "&")]].line, "reference"
            elif views := [k for k in parameter if source.text(k) in VIEW_TYPES]:
                yield source.t[views[0]].line, "view"


def is_coroutine_body(source, brace):
    """Whether the body `{` at `brace` holds a co_await, co_return or co_yield of its own (not a nested lambda's)."""
    index = brace + 1
    while index < source.match[brace]:
        text = source.text(index)
        if text == "{" and source.kind.get(index) == "body" and source.lambda_body(index):
            index = source.match[index] + 1
            continue
        if text in ("co_await", "co_return", "co_yield") and source.t[index].kind == "name":
            return True
        index += 1
    return False


def builder_sums(source):
    """The lines of lambdas and functions that deduce their return type, and of `auto` and `decltype(auto)`
    variables, whose value is a sum of Qt strings."""
    for index, token in enumerate(source.t):
        if token.text == "{" and source.kind.get(index) == "body":
            if source.lambda_body(index):
                if source.text(index - 1) not in (")", "]", "mutable", "noexcept", "constexpr") and not deduced(
                    source, index
                ):
                    continue  # it says its return type
            elif not deduces_return(source, index):
                continue
            yield from returned_sums(source, index)
        elif token.text in ("auto", "decltype"):
            name = index + 1
            if token.text == "decltype":
                if [source.text(k) for k in range(index + 1, index + 4)] != ["(", "auto", ")"]:
                    continue
                name = index + 4
            while source.text(name) in ("&", "&&", "const"):
                name += 1
            if source.t[name].kind != "name":
                continue
            if source.text(name + 1) == "=" and is_string_sum(source, name + 2):
                yield token.line
            elif source.text(name + 1) == "{" and is_string_sum(source, name + 2, source.match[name + 1]):
                yield token.line


def returned_sums(source, brace):
    """The lines of the `return`s of the body `{` at `brace` (its blocks included, nested lambdas not) that return a
    sum of Qt strings."""
    position = brace + 1
    while position < source.match[brace]:
        text = source.text(position)
        if text == "{" and source.lambda_body(position):
            position = source.match[position] + 1
            continue
        if text in ("(", "[", "{") and source.t[position].kind == "punct" and source.kind.get(position) != "body":
            position = source.match[position] + 1
            continue
        if text == "return" and is_string_sum(source, position + 1):
            yield source.t[position].line
        position += 1


def deduces_return(source, brace):
    """Whether the function whose body `{` is at `brace` deduces its return type: `auto f()`,
    `decltype(auto) f()`, `auto f() -> auto`, `auto f() -> decltype(auto)`."""
    if not source.follows_parameters(brace):
        return False
    parameters = source.parameters_before(brace)
    if parameters is None:
        return False
    arrow = source.match[parameters] + 1
    while arrow < brace and source.text(arrow) != "->":
        arrow += 1
    if arrow < brace:
        return is_deduced_type(source, arrow + 1)
    name = parameters - 1
    if source.t[name].kind != "name" or source.text(name) in KEYWORDS:
        return False
    while source.text(name - 1) == "::" and source.t[name - 2].kind == "name":
        name -= 2
    before = name - 1
    while source.text(before) in ("&", "&&", "*"):
        before -= 1
    if source.text(before) == ")":
        return is_deduced_type(source, source.match[before] - 1)
    return is_deduced_type(source, before)


def deduced(source, brace):
    """Whether the lambda body `{` at `brace` follows a trailing return type that deduces (`-> auto`, `-> auto&`)."""
    index = brace - 1
    while source.text(index) in ("&", "&&", "const"):
        index -= 1
    return source.text(index) == "auto" and source.text(index - 1) == "->"


def is_deduced_type(source, index):
    """Whether the type at `index` is `auto` or `decltype(auto)`."""
    if source.text(index) == "auto":
        return True
    return [source.text(k) for k in range(index, index + 4)] == ["decltype", "(", "auto", ")"]


def is_string_sum(source, start, end=None):
    """Whether the expression from `start` to its `;` (or to `end`) adds Qt strings at its top level."""
    end = len(source.t) if end is None else end
    adds = strings = False
    index = start
    while index < end and source.text(index) != ";":
        token = source.t[index]
        if token.text in ("+", "%") and token.kind == "punct":
            adds = True
        elif token.kind == "string" and QT_STRING_LITERAL.match(token.text):
            strings = True
        elif token.kind == "name" and source.text(index + 1) in ("(", "{") and makes_string(source, index):
            # A string, unless a member other than arg() is read from it.
            after = source.match[index + 1] + 1
            strings = strings or source.text(after) not in (".", "->") or source.text(after + 1) == "arg"
        if token.text in ("(", "[", "{") and token.kind == "punct":
            index = source.match[index]
        index += 1
    return adds and strings


def makes_string(source, name):
    """Whether the name at `name`, called or built, makes a Qt string (QString(...), tr(...), QString::number(...))."""
    text = source.text(name)
    return text in QT_STRINGS or text in STRING_CALLS or source.text(name - 1) == "::" and source.text(name - 2) == "QString"


def in_condition(source, index):
    """Whether `index` lies in the condition of an if, switch, while, for or do (out to the statement)."""
    boundary = source.boundary(index)
    return (
        boundary is not None
        and source.kind[boundary] == "control"
        and source.text(boundary - 1) in CONDITION_STATEMENTS
    )


def inside_lambda(source, index, first):
    """Whether `index` lies in the body of a lambda that starts after `first`."""
    bracket = source.enclosing(index)
    while bracket is not None and bracket >= first:
        if source.text(bracket) == "{" and source.lambda_body(bracket):
            return True
        bracket = source.parent[bracket]
    return False


def temporaries(source, start, end):
    """The objects built in the operand `start`..`end` other than the awaited object itself."""
    index = start
    while source.text(index) in ("*", "!", "&", "-", "~"):
        index += 1
    # The awaited object may itself be built here (an awaiter); an object built
    # to call a coroutine member on it is a temporary.
    head = index
    while source.text(head) == "::" or (
        source.t[head].kind == "name" and source.text(head + 1) == "::"
    ):
        head += 1 if source.text(head) == "::" else 2
    head_built = None
    if source.t[head].kind == "name" and is_type_name(source.text(head)):
        after = head + 1
        if source.text(after) == "<":
            close = source.template_closer(after)
            after = close + 1 if close is not None else after
        if source.text(after) in ("(", "{"):
            head_built = after
            if source.text(source.match[after] + 1) in (".", "->"):
                yield head
    for inner in range(start, end):
        text = source.text(inner)
        token = source.t[inner]
        if inner == head_built:
            continue
        if token.kind == "string" and re.search(r"[\"'](?:_qs|_s|_L1)$", text):
            yield inner
        elif text in ("(", "{") and token.kind == "punct":
            kind = source.kind.get(inner)
            if kind == "constructor" or (text == "{" and kind == "initializer"):
                yield inner


def missing(paths):
    """The paths given that do not exist: a folder renamed would otherwise pass unchecked."""
    return [path for path in paths if not Path(path).exists()]


def check(paths):
    findings = []
    for root in paths:
        root = Path(root)
        files = [root] if root.is_file() else sorted(p for p in root.rglob("*") if p.suffix in SOURCE_SUFFIXES)
        for path in files:
            for line, shape in findings_in(path.read_text(encoding="utf-8")):
                findings.append(f"{path}:{line}: {REASONS[shape]}")
    return findings


def main(arguments):
    if not arguments:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    absent = missing(arguments)
    if absent:
        for path in absent:
            print(f"{path}: no such file or folder", file=sys.stderr)
        return 2
    findings = check(arguments)
    for finding in findings:
        print(finding)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/env python3
"""Fails on a coroutine's reference or view parameter and on a function that deduces a sum of Qt strings as its
return type.

Usage: check_traps.py <folder or file>...

  reference a coroutine with a `const T&` or `T&&` parameter: a temporary
            bound to it dies at the end of the caller's full expression, at
            the coroutine's first suspension, while its frame still refers to
            it. Coroutines take their parameters by value; a `T&` binds no
            temporary, and its object must outlive the task like the object of
            a member coroutine. clang-tidy 16's
            cppcoreguidelines-avoid-reference-coroutine-parameters also names
            every `T&` and the parameters of lambdas and function types written
            inside a coroutine's body, so it cannot stand in for this rule.

  view      a coroutine (a function or lambda that uses co_await, co_return
            or co_yield) with a parameter of a view type (`std::string_view`,
            `std::span`, `QStringView`, `QByteArrayView`, `QLatin1StringView`,
            `QAnyStringView`): it owns nothing, so what it looks at dies with
            the caller's full expression, at the coroutine's first suspension,
            while its frame still refers to it; take an owning value
            (`std::string`, `QString`, `QList`). No maintained check looks
            at a view passed by value.
  builder   a named function that deduces its return type (`auto f()`,
            `decltype(auto) f()`, `auto f() -> auto`,
            `auto f() -> decltype(auto)`) and returns a sum of Qt strings (`+`
            or `%` beside a QStringLiteral, a QString(...), a u"" or _qs
            literal, an .arg(...), a translation `tr(...)` or `t(...)`, a
            QString::number(...) or another call that makes a string): with
            QT_USE_QSTRINGBUILDER the type is a QStringBuilder that refers to
            temporaries already destroyed when it is read. clazy's
            auto-unexpected-qstringbuilder looks at `auto` variables and
            lambdas, not at such functions.

The coroutine shapes that a compiler may lower wrongly are held by the counting
test tests/core/utils/coroutine_lowering_test.cpp; the `auto` variables and
lambdas of string sums by clazy's auto-unexpected-qstringbuilder through
scripts/lint.

The check is lexical: it sees types by their names. Exits 1 listing file:line
and the reason of every trap found, and 2 when a path given does not exist.
"""

import re
import sys
from pathlib import Path

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp"}
PREPROCESSOR = re.compile(r"[ \t]*#")

REASONS = {
    "reference": "a coroutine's reference parameter: a temporary bound to it is destroyed at the caller's first "
    "suspension while the coroutine still reads it; take the parameter by value",
    "view": "a coroutine's view parameter: what it looks at may be destroyed at the caller's first suspension "
    "while the coroutine still reads it; take an owning value (std::string, QString, QList)",
    "builder": "a function that deduces a sum of strings as its return type: with QT_USE_QSTRINGBUILDER it is a "
    "QStringBuilder over temporaries destroyed before it is read; say QString as the return type",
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
FUNCTION_QUALIFIERS = {"const", "noexcept", "override", "final", "&", "&&"}
VIEW_TYPES = {"string_view", "span", "QStringView", "QByteArrayView", "QLatin1StringView", "QAnyStringView"}
QT_STRINGS = {
    "QStringLiteral", "QLatin1String", "QLatin1StringView", "QByteArrayLiteral", "QString", "QLatin1Char", "QChar",
    "QStringView", "arg",
}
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


class Source:
    def __init__(self, tokens):
        self.t = tokens
        self.match = {}
        self.kind = {}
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
                self.kind[index] = self.classify(index, stack[-1] if stack else None)
                stack.append(index)
            elif token.text in closing:
                if not stack or self.text(stack[-1]) != closing[token.text]:
                    raise ValueError(f"line {token.line}: unbalanced {token.text}")
                opener = stack.pop()
                self.match[opener] = index
                self.match[index] = opener

    def classify(self, index, enclosing):
        """What the bracket at `index` opens: a lambda's captures, a control statement's condition, a body of
        statements, an initializer, or something else."""
        text = self.text(index)
        before = index - 1
        previous = self.text(before)
        previous_kind = self.t[before].kind if before >= 0 else "punct"
        if text == "[":
            subscript = previous_kind == "name" and previous not in KEYWORDS or previous in (")", "]", ">")
            attribute = self.text(index + 1) == "["
            binding = previous == "auto" or previous in ("&", "&&") and self.text(before - 1) == "auto"
            return "other" if subscript or attribute or binding else "lambda"
        if text == "(":
            return "control" if previous in CONTROL else "other"
        # "{"
        if previous in ("=", "(", ",", "return", "co_return", "co_yield", "?"):
            return "initializer"
        if previous == "{":
            return "initializer" if self.kind.get(enclosing) == "initializer" else "body"
        if previous in (")", "]") or previous in BODY_AFTER or previous_kind == "string":
            return "body"
        if previous == ">" or previous_kind == "name":
            start = self.type_start(before)
            if start is not None and (self.text(start - 1) == "->" or self.text(start - 1) in HEAD_KEYWORDS):
                return "body"  # after a trailing return type, or a class, an enum or a namespace
            if previous_kind == "name" and self.class_head(before):
                return "body"
            return "initializer"
        return "body"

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


def findings_in(text):
    """(line, trap) of every trap in `text`."""
    source = Source(tokenize(text))
    found = set(coroutine_parameters(source))
    found.update((line, "builder") for line in builder_sums(source))
    return sorted(found)


def coroutine_parameters(source):
    """(line, trap) of the reference and view parameters of coroutines (functions and lambdas whose body awaits or
    returns with co_) that can outlive what they refer to."""
    for index, token in enumerate(source.t):
        if token.text != "{" or source.kind.get(index) != "body":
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
    """The lines of the `return`s of named functions that deduce their return type and return a sum of Qt strings."""
    for index, token in enumerate(source.t):
        if token.text != "{" or source.kind.get(index) != "body" or source.lambda_body(index):
            continue
        if deduces_return(source, index):
            yield from returned_sums(source, index)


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


def is_deduced_type(source, index):
    """Whether the type at `index` is `auto` or `decltype(auto)`."""
    if source.text(index) == "auto":
        return True
    return [source.text(k) for k in range(index, index + 4)] == ["decltype", "(", "auto", ")"]


def is_string_sum(source, start):
    """Whether the expression from `start` to its `;` adds Qt strings at its top level."""
    adds = strings = False
    index = start
    while index < len(source.t) and source.text(index) != ";":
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


def missing(paths):
    """The paths given that do not exist: a folder renamed would otherwise pass unchecked."""
    return [path for path in paths if not Path(path).exists()]


def check(paths):
    findings = []
    for root in paths:
        root = Path(root)
        files = [root] if root.is_file() else sorted(p for p in root.rglob("*") if p.suffix in SOURCE_SUFFIXES)
        for path in files:
            for line, trap in findings_in(path.read_text(encoding="utf-8")):
                findings.append(f"{path}:{line}: {REASONS[trap]}")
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

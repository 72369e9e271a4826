"""A document's Python lines run as its reader runs them, one after the other:
a line that ends in `  # comment` gives the value whose repr its comment
shows, or raises the exception it names (`# TypeError: message`); the other
lines just run. It imports nothing of the package, and a test hands its
source to another interpreter (a virtual environment's) as it is."""

import builtins
import re


def problems(block, names):
    """Runs block's lines in the namespace names; yields each line's code and
    what is wrong with it (None when it runs as its comment says)."""
    for line in block.splitlines():
        code, _, comment = line.partition("  # ")
        yield code, _problem(code, comment.strip(), names)


def _problem(code, comment, names):
    error = re.match(r"(\w+Error): (.*)", comment)
    try:
        if not comment:
            exec(code, names)
            return None
        shown = repr(eval(code, names))
    except Exception as caught:  # noqa: BLE001 -- what a line raises is the finding
        raised = "%s: %s" % (type(caught).__name__, caught)
        if error and isinstance(caught, getattr(builtins, error[1])) and str(caught) == error[2]:
            return None
        return "raises %s" % raised
    if error:
        return "raises nothing, gives %s" % shown
    return None if shown == comment else "gives %s" % shown

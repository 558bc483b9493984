"""Reading N and showing S through the module, and the errors they raise."""

import pytest

import mcarea


@pytest.mark.parametrize(
    "text, value",
    [
        ("42", 42),
        ("  42", 42),
        ("\t-10", -10),
        ("+42", 42),
        ("-0", 0),
        ("$1F", 31),
        ("0X1f", 31),
        ("Xff", 255),
        ("-$10", -16),
        ("&17", 15),
        ("%101", 5),
        ("-2147483648", -2147483648),
        ("$80000000", -2147483648),
        ("$FFFFFFFF", -1),
        ("-$FFFFFFFF", 1),
        (" " * 254 + "5", 5),
    ],
)
def test_str_to_int_reads_as_the_edit_box(text, value):
    assert mcarea.str_to_int(text) == value


@pytest.mark.parametrize(
    "text",
    ["", "  ", "42 ", "1.5", "1e3", "0x", "--5", "$-10", "00x5", "&8", "2147483648",
     "$100000000", " " * 255 + "5", "\n10", "٣", "\udcff1"],
)
def test_str_to_int_refuses_with_the_window_message(text):
    with pytest.raises(mcarea.EConvertError) as raised:
        mcarea.str_to_int(text)
    error = raised.value
    assert isinstance(error, ValueError) and isinstance(error, mcarea.Error)
    assert str(error) == error.message == f'"{text}" is an invalid integer.'
    assert error.class_name == "EConvertError" and error.result is None


@pytest.mark.parametrize(
    "value, separator, text",
    [
        (0.0, None, "0"),
        (-0.0, None, "-0"),
        (1.0, None, "1"),
        (2.0, None, "2"),
        (2 * 4992 / 10000, None, "0.9984"),
        (2 / 3, None, "0.66666666666666"),
        (4 / 3, None, "1.33333333333333"),
        (2 / 150000, None, "0.00001333333333"),
        (2 / 200001, None, "9.99995000025E-6"),
        (2 / 3000000, None, "6.66666666666667E-7"),
        (2 / 1048576, ",", "1,9073486328125E-6"),
        (2e-9, ",", "2E-9"),
        (-1.5, ",", "-1,5"),
        (1.00024, "·", "1·00024"),
    ],
)
def test_float_to_str_shows_as_the_label(value, separator, text):
    assert mcarea.float_to_str(value, separator) == text


@pytest.mark.parametrize(
    "call, error",
    [
        (lambda: mcarea.str_to_int(42), TypeError),
        (lambda: mcarea.str_to_int(b"42"), TypeError),
        (lambda: mcarea.float_to_str("0.5"), TypeError),
        (lambda: mcarea.float_to_str(float("nan")), ValueError),
        (lambda: mcarea.float_to_str(float("inf")), ValueError),
        (lambda: mcarea.float_to_str(1e300), ValueError),
        (lambda: mcarea.float_to_str(0.5, ""), ValueError),
        (lambda: mcarea.float_to_str(0.5, ".,"), ValueError),
        (lambda: mcarea.float_to_str(0.5, 44), TypeError),
    ],
)
def test_text_arguments_of_the_wrong_kind(call, error):
    with pytest.raises(error):
        call()


def test_the_examples_in_the_modules_documentation():
    import doctest

    assert doctest.testmod(mcarea).failed == 0


def test_the_stub_of_the_compiled_part_names_what_it_has():
    import ast
    import pathlib
    import re

    from mcarea import _mcarea

    stub = ast.parse(pathlib.Path(_mcarea.__file__).with_name("_mcarea.pyi").read_text())
    declared = {node.name: [a.arg for a in node.args.args]
                for node in stub.body if isinstance(node, ast.FunctionDef)}
    constants = {node.target.id for node in stub.body
                 if isinstance(node, ast.AnnAssign) and not node.target.id.startswith("__")}
    assert set(declared) | constants == {
        name for name in dir(_mcarea) if not name.startswith("__")}
    for name, parameters in declared.items():
        # The compiled function's own signature, as help() shows it, and its description.
        signature, _, description = getattr(_mcarea, name).__doc__.partition("\n")
        assert re.findall(r"(\w+): ", signature.split("->")[0]) == parameters, signature
        assert description.strip(), name
    # The names work as keywords.
    assert _mcarea.float_to_str(value=0.5, separator=",") == "0,5"
    assert _mcarea._run(n_text="1000", seed=1, threads=0, checkpoints=False, colour=False,
                        separator=None)["s_text"] == "1.044"

PRMPATH=C:\BBS\OPUS.PRM
F01 first name slot
F40 last macro slot
F41 beyond the slots
"HI" "@hello"
"" ""
"UNCLOSED
TYPESPEED=-5
USERCOL=99

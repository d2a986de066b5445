; GABBY configuration of the demo system
PRMPATH=C:\BBS\OPUS.PRM
HANGUP=ATH0
USERCOL=11
SYSCOL=14
COSYSOPNAME=Gabby the Co-Sysop
DISTURBLINE=Hold on, I'm still typing!
TYPESPEED=400
STORYBOX=C:\GABBY\STORY.TXT
F02 Welcome to the demo BBS!
F03 Just a moment, please.
"BRB" "@be right back"
"BTW" "@by the way"
"TNX" " (thanks)"
; The page's schedule: the first line for the hour counts. A '-' after
; the hour pages silently; the text is the caller's last line when
; nobody answers.
HOUR23-The sysop is asleep. Please leave a message!
HOUR00-The sysop is asleep. Please leave a message!
HOUR01-The sysop is asleep. Please leave a message!
HOUR12 The sysop is out for lunch, back at one.

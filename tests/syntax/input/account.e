note
	description: "Bank accounts with a balance that never goes negative."
	license: "MIT"

class
	ACCOUNT

inherit
	ANY
		redefine
			out
		end

create
	make

feature {NONE} -- Initialisation

	make (a_owner: STRING)
			-- Open an empty account for `a_owner'.
		require
			owner_not_empty: not a_owner.is_empty
		do
			owner := a_owner
			balance := 0
		ensure
			owner_set: owner = a_owner
		end

feature -- Access

	owner: STRING
	balance: INTEGER
	limit: INTEGER = 0xFF
	mask: INTEGER = 0b1010
	perms: INTEGER = 0c755
	rate: REAL_64 = 2.5e-3

feature -- Operations

	deposit (amount: INTEGER)
			-- Add `amount'; TODO: log every deposit
		require
			positive: amount > 0
		do
			balance := balance + amount
		ensure
			added: balance = old balance + amount
		end

	withdraw (amount: INTEGER)
		require
			enough: amount <= balance
		do
			balance := balance - amount
		end

	total_of (amounts: ARRAY [INTEGER]): INTEGER
		local
			i: INTEGER
		do
			from
				i := amounts.lower
			until
				i > amounts.upper
			loop
				Result := Result + amounts [i]
				i := i + 1
			variant
				amounts.upper - i + 1
			end
			across amounts as a loop
				if a.item < 0 then
					Result := Result - 1
				elseif a.item = 0 then
					check zero_ignored: True end
				else
					Result := Result + 0
				end
			end
		end

	kind: STRING
		do
			inspect balance
			when 0 then
				Result := "empty"
			else
				Result := "in %"credit%"%N"
			end
		end

	interest: REAL_64
		deferred
		end

	out: STRING
		once
			Result := "[
				Account report
				]"
		end

	flag: CHARACTER = 'x'
	newline: CHARACTER = '%N'

invariant
	non_negative: balance >= 0
	has_owner: owner /= Void and then attached owner as o and Current /= Void and False = False

end
